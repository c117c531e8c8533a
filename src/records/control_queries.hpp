#pragma once

#include "records/managed_state.hpp"

namespace pebblewick::overlay {

// What other modules read of the overlay's Control record. Control is registered by the tray
// build, after the other records: until then focus mode counts as off and the overlay as not
// shown.
[[nodiscard]] bool focus_mode_on(const ManagedState& state);
[[nodiscard]] bool overlay_wanted_shown(const ManagedState& state);

} // namespace pebblewick::overlay
