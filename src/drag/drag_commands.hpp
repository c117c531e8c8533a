#pragma once

#include "drag/drag_ports.hpp"
#include "main/command_arguments.hpp"
#include "main/command_registry.hpp"
#include "main/command_result.hpp"

#include <string>
#include <vector>

namespace pebblewick::drag {

[[nodiscard]] CommandResult overlay_drag_regions(const DragPorts& ports, const Caller& caller,
                                                 const std::vector<arguments::RegionArgument>& regions);
[[nodiscard]] CommandResult overlay_place(const DragPorts& ports, const std::string& player_id, double x,
                                          double y);

// Adds "overlay_drag_regions" and "overlay_place"; the ports must outlive the registry.
[[nodiscard]] Result<void> add_drag_commands(CommandRegistry& commands, const DragPorts& ports);

} // namespace pebblewick::drag
