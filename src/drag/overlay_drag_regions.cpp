#include "drag/drag_commands.hpp"
#include "drag/drag_regions.hpp"
#include "drag/region_limits.hpp"
#include "main/error_codes.hpp"

#include <utility>

namespace pebblewick::drag {
namespace {

Result<OverlayGeometry> read_geometry(WindowGeometry& geometry, std::string_view label) {
    auto scale = geometry.scale_factor(label);
    if (!scale.ok()) {
        return scale.error();
    }
    auto outer = geometry.outer_position(label);
    if (!outer.ok()) {
        return outer.error();
    }
    auto inner = geometry.inner_size(label);
    if (!inner.ok()) {
        return inner.error();
    }
    return OverlayGeometry{.scale = scale.value(), .outer = outer.value(), .inner = inner.value()};
}

} // namespace

CommandResult overlay_drag_regions(const DragPorts& ports, const Caller& caller,
                                   const std::vector<arguments::RegionArgument>& regions) {
    const auto record = ports.state.find<DragRegions>();
    if (!record) {
        return error_codes::drag_state_failed;
    }
    if (!regions.empty() && !record->available.load()) {
        return error_codes::drag_unavailable;
    }
    const auto geometry = read_geometry(ports.geometry, caller.label);
    if (!geometry.ok()) {
        return error_codes::drag_geometry_failed;
    }
    auto stored = to_screen_regions(regions, geometry.value());
    if (!stored) {
        return error_codes::invalid_drag_regions;
    }
    auto list = record->regions.lock();
    if (!list.ok()) {
        return error_codes::drag_state_failed;
    }
    // A list that was in flight when the overlay was hidden must not bring back invisible
    // rectangles that swallow clicks; read under the lock so a hide's clear cannot slip between.
    if (ports.overlay_shown()) {
        *list.value() = std::move(*stored);
    } else {
        list.value()->clear();
    }
    return nlohmann::json(nullptr);
}

} // namespace pebblewick::drag
