#pragma once

#include "drag/window_geometry.hpp"
#include "main/managed_state.hpp"
#include "platform/command_bridge.hpp"
#include "support/result.hpp"

#include <functional>
#include <string>

namespace pebblewick::drag {

// What the two drag commands read of the rest of the host. The records of the overlay, local
// game and network modules are reached through these reads, each bound once at start.
struct DragPorts {
    ManagedState& state;
    WindowGeometry& geometry;
    platform::EventSink& events;
    // The overlay's wanted state is Shown (false while Control is not registered).
    std::function<bool()> overlay_shown;
    // LocalSession's `playing` or `capturing` is set.
    std::function<bool()> local_play_active;
    // Control's `focus_mode` (false while Control is not registered).
    std::function<bool()> focus_mode;
    // A copy of the stored network record's JSON text; an error when its lock is poisoned.
    std::function<Result<std::string>()> network_state_text;
};

} // namespace pebblewick::drag
