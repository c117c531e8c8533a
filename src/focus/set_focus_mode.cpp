#include "focus/set_focus_mode.hpp"

#include "records/control.hpp"

namespace pebblewick::focus {
namespace {

void ask_overlay_away(Focus& focus, overlay::Control& control) {
    focus.neighbours.clear_drag_regions();
    if (overlay::change_overlay_state(control.overlay_state, overlay::OverlayState::hidden)) {
        focus.neighbours.spawn_overlay_worker();
    }
}

// Leaving focus mode always asks for the overlay, even one the user had hidden or that had
// stopped before; a switch back on in the meantime keeps it away.
void ask_overlay_back(Focus& focus, overlay::Control& control) {
    if (!control.focus_mode.load() &&
        overlay::change_overlay_state(control.overlay_state, overlay::OverlayState::shown)) {
        focus.neighbours.spawn_overlay_worker();
    }
}

} // namespace

Result<void> set_focus_mode(Focus& focus, bool on) {
    const auto control = focus.state.find<overlay::Control>();
    if (!control) {
        return error("Focus mode is not available before the tray exists");
    }
    if (control->focus_mode.exchange(on) == on) {
        return {};
    }
    focus.neighbours.stop_local_play();
    focus.neighbours.close_chat();
    if (on) {
        ask_overlay_away(focus, *control);
    } else {
        ask_overlay_back(focus, *control);
    }
    auto told = focus.events.emit("main", std::string(focus_changed_event), on ? "true" : "false");
    if (auto checked = control->focus_toggle_item.set_checked(on); !checked.ok()) {
        return checked;
    }
    return told;
}

} // namespace pebblewick::focus
