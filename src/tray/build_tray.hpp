#pragma once

#include "tray/tray.hpp"

namespace pebblewick::tray {

// Builds the menu and the icon, registers Control over the menu's items and asks for the
// overlay's first show. The first failure is returned and nothing after it happens. Main thread,
// once, in the setup step.
[[nodiscard]] Result<void> build_tray(Tray& tray);

} // namespace pebblewick::tray
