#pragma once

#include "bridge/command_registry.hpp"
#include "platform/application.hpp"
#include "records/managed_state.hpp"
#include "support/result.hpp"

namespace pebblewick::drag {

// Adds "overlay_drag_regions" and "overlay_place". They read the shared records the setup step
// registers (the drag regions, local session and network state; Control once the tray built
// it); `state`, `app` and `events` must outlive the registry.
[[nodiscard]] Result<void> add_drag_commands(CommandRegistry& commands, ManagedState& state,
                                             platform::Application& app, platform::EventSink& events);

} // namespace pebblewick::drag
