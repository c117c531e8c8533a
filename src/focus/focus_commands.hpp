#pragma once

#include "bridge/command_registry.hpp"
#include "focus/focus.hpp"
#include "support/result.hpp"

namespace pebblewick::focus {

// Adds `focus_read` and `focus_set`, both for the main window.
[[nodiscard]] Result<void> add_focus_commands(CommandRegistry& commands, Focus& focus);

} // namespace pebblewick::focus
