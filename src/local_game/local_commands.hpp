#pragma once

#include "bridge/command_registry.hpp"
#include "local_game/local_control.hpp"
#include "local_game/local_game.hpp"
#include "support/result.hpp"

#include <nlohmann/json.hpp>

namespace pebblewick::local_game {

// The bodies of the local-game commands, after the bridge's window guard.
[[nodiscard]] CommandResult local_start(LocalGame& game);
[[nodiscard]] CommandResult local_available(LocalGame& game);
[[nodiscard]] CommandResult local_overlay_status(LocalGame& game, bool ready);

// Adds local_start, local_control, local_available and local_overlay_status; `game` must
// outlive the registry.
[[nodiscard]] Result<void> add_local_commands(CommandRegistry& commands, LocalGame& game);

} // namespace pebblewick::local_game
