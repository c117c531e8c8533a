#pragma once

#include "local_game/local_game.hpp"

#include <string_view>

namespace pebblewick::local_game {

// Tells the main page whether local play is available; a failed send is written to standard
// error after `failure_prefix` and goes no further.
void send_local_reset(LocalGame& game, bool available, std::string_view failure_prefix);

// Called once the overlay is shown: tells the main page whether local play is available now.
void refresh_local_mode(LocalGame& game);

} // namespace pebblewick::local_game
