#pragma once

#include "platform/monitor.hpp"
#include "platform/window.hpp"

namespace pebblewick::chat {

// Where the chat window goes for a point given as fractions of the world: centred above the
// point, its top edge 170 logical pixels higher, pushed back inside the monitor.
[[nodiscard]] platform::PhysicalPosition chat_window_position(const platform::MonitorInfo& monitor, double x,
                                                              double y);

} // namespace pebblewick::chat
