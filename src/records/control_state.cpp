/*
 * Copies the action keys out while holding the settings lock, and turns a poisoned lock into the
 * controls-unavailable error code.
 */
#include "records/control_state.hpp"

#include "bridge/error_codes.hpp"

namespace pebblewick::controls {

Result<std::array<std::string, action_key_count>> current_controls(ControlState& state) {
    const auto settings = state.settings.lock();
    if (!settings.ok()) {
        return error(std::string(error_codes::controls_unavailable.text()));
    }
    return settings.value()->keys;
}

} // namespace pebblewick::controls
