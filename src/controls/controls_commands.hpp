#pragma once

#include "bridge/command_registry.hpp"
#include "controls/controls.hpp"

#include <string>
#include <vector>

namespace pebblewick::controls {

// The bodies of the controls commands, after the bridge's window guard.
[[nodiscard]] CommandResult local_controls(Controls& controls);
// Checks the bindings, then runs the apply on the blocking pool and waits for it.
[[nodiscard]] CommandResult local_set_controls(Controls& controls, const std::vector<std::string>& keys,
                                               const std::string& toggle);

// Adds local_controls and local_set_controls; `controls` must outlive the registry.
[[nodiscard]] Result<void> add_controls_commands(CommandRegistry& commands, Controls& controls);

} // namespace pebblewick::controls
