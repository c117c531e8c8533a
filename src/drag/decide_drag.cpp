/*
 * Turns each pointer event from the hook into a decision: whether other programs see the press or
 * release, which drag event the overlay gets, and the hook state to keep. It only reads its inputs
 * and returns a new state, which the caller stores before the next event. Cases run in order: no
 * region list, a press that starts a drag, no drag, a cancelled drag, then throttled movement.
 */
#include "drag/decide_drag.hpp"

#include <algorithm>

namespace pebblewick::drag {
namespace {

using platform::PointerAction;

// Edges count as inside, so a pointer exactly on the right or bottom edge still hits.
bool hits(const DragRegion& region, const platform::PointerRecord& pointer) {
    const auto x = static_cast<double>(pointer.x);
    const auto y = static_cast<double>(pointer.y);
    return region.left <= x && x <= region.right && region.top <= y && y <= region.bottom;
}

// A press may start a drag in the region drawn last, which the user sees on top.
DragDecision start(const DragHookState& hook, const DragInputs& inputs) {
    const auto& pointer = inputs.pointer;
    const auto& regions = *inputs.regions;
    const auto hit = std::find_if(regions.rbegin(), regions.rend(),
                                  [&pointer](const DragRegion& region) { return hits(region, pointer); });
    // With no region under the pointer the press passes through and the state stays as it was.
    if (hit == regions.rend()) {
        return {.swallow = false, .event = std::nullopt, .next = hook};
    }
    DragHookState next = hook;
    next.drag = ActiveDrag{
        .id = RegionId::of(hit->id), .scale = hit->scale, .press_x = pointer.x, .press_y = pointer.y};
    // A fresh drag clears any cancel left from the last one, since silent keeps the flag past its
    // release.
    next.cancelled = false;
    return {.swallow = true,
            .event = DragEvent{.id = next.drag->id, .dx = 0, .dy = 0, .phase = DragPhase::start},
            .next = next};
}

// The drag stays silent; its button messages still reach no one else.
DragDecision silent(DragHookState next, const platform::PointerRecord& pointer, bool cancel) {
    // Once set, the cancel lasts for the rest of this drag, even when later events pass cancel as
    // false.
    next.cancelled = next.cancelled || cancel;
    if (pointer.action == PointerAction::release) {
        next.drag.reset();
    }
    return {.swallow = true, .event = std::nullopt, .next = next};
}

bool still_listed(const ActiveDrag& drag, const std::vector<DragRegion>& regions) {
    return std::ranges::any_of(regions,
                               [&drag](const DragRegion& region) { return region.id == drag.id.view(); });
}

} // namespace

RegionId RegionId::of(std::string_view id) {
    RegionId held;
    // m_size bounds view(), so bytes past it never take part in comparisons.
    held.m_size = std::min(id.size(), held.m_bytes.size());
    std::copy_n(id.begin(), held.m_size, held.m_bytes.begin());
    return held;
}

DragDecision decide_drag(const DragHookState& hook, const DragInputs& inputs) {
    const auto& pointer = inputs.pointer;
    // Without the list no press can start a drag, and a drag under way neither moves nor is
    // cancelled; only a release ends it.
    if (inputs.regions == nullptr) {
        DragHookState next = hook;
        if (pointer.action == PointerAction::release) {
            next.drag.reset();
        }
        // Judged by the drag as it stood before this event, so the release that ends it is still
        // swallowed.
        return {.swallow = hook.drag.has_value(), .event = std::nullopt, .next = next};
    }
    if (pointer.action == PointerAction::press && inputs.allowed && !hook.drag) {
        return start(hook, inputs);
    }
    if (!hook.drag) {
        return {.swallow = false, .event = std::nullopt, .next = hook};
    }
    // Losing permission or the region cancels the drag for good, even if both come back before the
    // release.
    if (!inputs.allowed || !still_listed(*hook.drag, *inputs.regions)) {
        return silent(hook, pointer, true);
    }
    if (hook.cancelled) {
        return silent(hook, pointer, false);
    }
    const bool release = pointer.action == PointerAction::release;
    // Moves within 16 ms of the last report are swallowed without an event, while a release is
    // always reported. Example: last report at 100 ms, a move at 110 ms stays silent, one at 116
    // ms is reported and becomes the new mark.
    if (!release && inputs.now - hook.last_move < move_report_interval) {
        return {.swallow = true, .event = std::nullopt, .next = hook};
    }
    const auto& drag = *hook.drag;
    // Offsets run from the press, not the last report, divided by the region's scale: press at
    // (100, 40), pointer at (110, 50), scale 2 gives dx 5, dy 5.
    DragEvent event{
        .id = drag.id,
        .dx = (static_cast<double>(pointer.x) - static_cast<double>(drag.press_x)) / drag.scale,
        .dy = (static_cast<double>(pointer.y) - static_cast<double>(drag.press_y)) / drag.scale,
        .phase = release ? DragPhase::end : DragPhase::move,
    };
    DragHookState next = hook;
    next.last_move = inputs.now;
    if (release) {
        next.drag.reset();
    }
    return {.swallow = true, .event = event, .next = next};
}

} // namespace pebblewick::drag
