#pragma once

#include "local_game/local_game.hpp"
#include "platform/window.hpp"

namespace pebblewick::local_game {

// The local-game hook of the window-event handler, called on the main thread for every event of
// every window: play ends when the main window is left, and readiness ends with the overlay.
void handle_local_window_event(LocalGame& game, const platform::Window& window,
                               const platform::WindowEvent& event);

} // namespace pebblewick::local_game
