/*
 * Handles the overlay page's list of drag regions. It reads the calling window's scale, outer
 * position and inner size, and turns the page's CSS-pixel rectangles into screen pixels. It then
 * replaces the stored list under its lock, or clears it when the overlay is not wanted on screen.
 */
#include "drag/overlay_drag_regions.hpp"

#include "bridge/error_codes.hpp"
#include "drag/region_limits.hpp"
#include "records/control_queries.hpp"
#include "records/drag_regions.hpp"

#include <utility>

namespace pebblewick::drag {
namespace {

// The first failing read returns its error, and the command maps every such failure to
// drag_geometry_failed.
Result<OverlayGeometry> read_geometry(platform::Application& app, std::string_view label) {
    const auto window = app.window(label);
    if (!window) {
        return error("no window labelled " + std::string(label));
    }
    auto scale = window->scale_factor();
    if (!scale.ok()) {
        return scale.error();
    }
    auto outer = window->outer_position();
    if (!outer.ok()) {
        return outer.error();
    }
    auto inner = window->inner_size();
    if (!inner.ok()) {
        return inner.error();
    }
    return OverlayGeometry{.scale = scale.value(), .outer = outer.value(), .inner = inner.value()};
}

} // namespace

CommandResult overlay_drag_regions(const ManagedState& state, platform::Application& app,
                                   std::string_view caller, const std::vector<RegionArgument>& regions) {
    const auto record = state.find<DragRegions>();
    if (!record) {
        return error_codes::drag_state_failed;
    }
    // An empty list is accepted even without the hook, so the page can always clear its regions.
    if (!regions.empty() && !record->available.load()) {
        return error_codes::drag_unavailable;
    }
    const auto geometry = read_geometry(app, caller);
    if (!geometry.ok()) {
        return error_codes::drag_geometry_failed;
    }
    auto stored = to_screen_regions(regions, geometry.value());
    // One invalid region rejects the whole list and leaves the stored one as it was.
    if (!stored) {
        return error_codes::invalid_drag_regions;
    }
    auto list = record->regions.lock();
    if (!list.ok()) {
        return error_codes::drag_state_failed;
    }
    // A list that was in flight when the overlay was hidden must not bring back invisible
    // rectangles that swallow clicks; read under the lock so a hide's clear cannot slip between.
    if (overlay::overlay_wanted_shown(state)) {
        *list.value() = std::move(*stored);
    } else {
        list.value()->clear();
    }
    return nlohmann::json(nullptr);
}

} // namespace pebblewick::drag
