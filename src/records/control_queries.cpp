/*
 * Answers two questions about the overlay's Control record, each from one atomic flag, and treats
 * an unregistered record as off.
 */
#include "records/control_queries.hpp"

#include "records/control.hpp"

namespace pebblewick::overlay {

bool focus_mode_on(const ManagedState& state) {
    const auto control = state.find<Control>();
    return control && control->focus_mode.load();
}

bool overlay_wanted_shown(const ManagedState& state) {
    const auto control = state.find<Control>();
    return control && control->overlay_state.load() == OverlayState::shown;
}

} // namespace pebblewick::overlay
