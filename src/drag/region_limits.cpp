#include "drag/region_limits.hpp"

#include <cmath>
#include <utility>

namespace pebblewick::drag {
namespace {

// One physical pixel of tolerance at the right and bottom edges: the page measures in CSS
// pixels, and a fractional scale factor rounds the window's physical size.
constexpr double edge_tolerance = 1.0;

bool within_limits(const RegionArgument& region, const OverlayGeometry& geometry) {
    const double left = region.left.value;
    const double top = region.top.value;
    const double right = region.right.value;
    const double bottom = region.bottom.value;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) {
        return false;
    }
    if (region.id.empty() || region.id.size() > max_region_id_bytes) {
        return false;
    }
    if (!(right > left) || !(bottom > top) || left < 0 || top < 0) {
        return false;
    }
    if (right * geometry.scale > static_cast<double>(geometry.inner.width) + edge_tolerance) {
        return false;
    }
    if (bottom - top > max_region_side || right - left > max_region_side) {
        return false;
    }
    return bottom * geometry.scale <= static_cast<double>(geometry.inner.height) + edge_tolerance;
}

DragRegion to_screen(const RegionArgument& region, const OverlayGeometry& geometry) {
    const auto x = static_cast<double>(geometry.outer.x);
    const auto y = static_cast<double>(geometry.outer.y);
    return DragRegion{
        .id = region.id,
        .left = region.left.value * geometry.scale + x,
        .top = region.top.value * geometry.scale + y,
        .right = region.right.value * geometry.scale + x,
        .bottom = region.bottom.value * geometry.scale + y,
        .scale = geometry.scale,
    };
}

} // namespace

std::optional<std::vector<DragRegion>> to_screen_regions(const std::vector<RegionArgument>& regions,
                                                         const OverlayGeometry& geometry) {
    if (regions.size() > max_drag_regions) {
        return std::nullopt;
    }
    if (!std::isfinite(geometry.scale) || !(geometry.scale > 0)) {
        return std::nullopt;
    }
    std::vector<DragRegion> stored;
    stored.reserve(regions.size());
    for (const auto& region : regions) {
        if (!within_limits(region, geometry)) {
            return std::nullopt;
        }
        auto on_screen = to_screen(region, geometry);
        // A side too thin to survive the move to screen pixels covers nothing there: such a
        // region is as invalid as one whose edges are crossed.
        if (!(on_screen.right > on_screen.left) || !(on_screen.bottom > on_screen.top)) {
            return std::nullopt;
        }
        stored.push_back(std::move(on_screen));
    }
    return stored;
}

} // namespace pebblewick::drag
