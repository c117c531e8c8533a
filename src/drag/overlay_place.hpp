#pragma once

#include "bridge/command_result.hpp"
#include "platform/command_bridge.hpp"
#include "records/managed_state.hpp"

#include <string>

namespace pebblewick::drag {

// Tells the main page where the player dropped the own character, in world units, when the
// player is in a room, in work mode and not in focus mode.
[[nodiscard]] CommandResult overlay_place(const ManagedState& state, platform::EventSink& events,
                                          const std::string& player_id, double x, double y);

} // namespace pebblewick::drag
