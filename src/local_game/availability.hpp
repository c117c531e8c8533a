#pragma once

#include "local_game/local_game.hpp"
#include "support/result.hpp"

#include <string_view>

namespace pebblewick::local_game {

// The window is the foreground window and is not minimised; fails when its native handle
// cannot be read (a window that does not exist has none).
[[nodiscard]] Result<bool> is_foreground_window(LocalGame& game, std::string_view label);

// The overlay window exists and is shown; a failure to ask counts as hidden.
[[nodiscard]] bool is_overlay_visible(LocalGame& game);

// Whether local play can run now: the overlay page is ready, its window is visible, focus mode
// is off and the network mode allows play. Checked in that order, false at the first failure.
[[nodiscard]] bool local_play_available(LocalGame& game);

} // namespace pebblewick::local_game
