#pragma once

#include "drag/region_arguments.hpp"
#include "platform/window.hpp"
#include "records/drag_region.hpp"

#include <optional>
#include <vector>

namespace pebblewick::drag {

struct OverlayGeometry {
    double scale = 1;
    platform::PhysicalPosition outer;
    platform::PhysicalSize inner;
};

// Checks the page's list against the limits and turns it into screen pixels; empty when the
// count, the scale factor or any one region is outside the limits.
[[nodiscard]] std::optional<std::vector<DragRegion>>
to_screen_regions(const std::vector<RegionArgument>& regions, const OverlayGeometry& geometry);

} // namespace pebblewick::drag
