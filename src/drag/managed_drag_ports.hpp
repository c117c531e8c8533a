#pragma once

#include "drag/drag_ports.hpp"

namespace pebblewick::drag {

// The ports bound to the shared records the setup step registers: overlay::Control,
// local_game::LocalSession and network::NetworkState, each looked up at the time of the read.
[[nodiscard]] DragPorts managed_drag_ports(ManagedState& state, WindowGeometry& geometry,
                                           platform::EventSink& events);

} // namespace pebblewick::drag
