#pragma once

#include "main/command_registry.hpp"
#include "overlay/overlay.hpp"
#include "support/result.hpp"

namespace pebblewick::overlay {

// A stand-in for the tray's setup until the tray exists: registers the overlay's commands and
// makes the first show request. Runs in the setup step on the main thread.
[[nodiscard]] Result<void> build_tray(Overlay& overlay, CommandRegistry& commands);

} // namespace pebblewick::overlay
