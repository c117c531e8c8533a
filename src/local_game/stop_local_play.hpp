#pragma once

#include "local_game/local_game.hpp"

namespace pebblewick::local_game {

// Ends play everywhere: clears `playing` and `capturing`, stops the keyboard capture, tells the
// overlay "stop" and the main page whether play is available. Callable from any thread; never
// fails to its caller (a failed send is written to standard error and the steps go on).
void stop_local_play(LocalGame& game);

// Starts the keyboard capture of play. Every start goes through here so that it cannot
// interleave with the stop steps of stop_local_play.
[[nodiscard]] Result<void> start_local_capture(LocalGame& game);

} // namespace pebblewick::local_game
