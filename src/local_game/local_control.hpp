#pragma once

#include "bridge/command_result.hpp"
#include "local_game/local_game.hpp"

#include <nlohmann/json.hpp>

namespace pebblewick::local_game {

// The body of "local_control": checks the command's shape, then relays it to the overlay when
// play may take it. A "work" command always ends play, relayed or not.
[[nodiscard]] CommandResult local_control(LocalGame& game, const nlohmann::json& command);

} // namespace pebblewick::local_game
