#pragma once

#include "app/exit_flow.hpp"
#include "bridge/command_registry.hpp"

namespace pebblewick {

// Adds "app_request_exit" and "app_exit", both for the main page alone.
[[nodiscard]] Result<void> add_exit_commands(CommandRegistry& commands, ExitFlow& flow);

} // namespace pebblewick
