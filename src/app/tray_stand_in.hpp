#pragma once

#include "bridge/command_registry.hpp"
#include "overlay/overlay.hpp"
#include "support/result.hpp"

namespace pebblewick::stand_in {

// Stands in for the tray's build until the tray exists: no icon and no menu, only the
// overlay's commands and the first show request. Runs in the setup step on the main thread.
[[nodiscard]] Result<void> build_tray_without_menu(overlay::Overlay& overlay, CommandRegistry& commands);

} // namespace pebblewick::stand_in
