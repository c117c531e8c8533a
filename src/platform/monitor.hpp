#pragma once

#include "platform/window.hpp"

namespace pebblewick::platform {

// The primary monitor in physical pixels with its scale factor (physical per logical pixel).
struct MonitorInfo {
    PhysicalPosition position;
    PhysicalSize size;
    double scale_factor = 1.0;

    friend bool operator==(const MonitorInfo&, const MonitorInfo&) = default;
};

} // namespace pebblewick::platform
