#pragma once

#include "app/host_modules.hpp"
#include "platform/application.hpp"
#include "records/managed_state.hpp"
#include "support/result.hpp"

namespace pebblewick {

// The setup step, once, on the main thread, after the main window exists and before the first
// command is answered: the shared records with their start values, then the long-lived parts.
// An error fails the start.
[[nodiscard]] Result<void> setup_app(platform::Application& app, ManagedState& state, HostModules& modules);

} // namespace pebblewick
