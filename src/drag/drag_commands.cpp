#include "drag/drag_commands.hpp"

namespace pebblewick::drag {

Result<void> add_drag_commands(CommandRegistry& commands, const DragPorts& ports) {
    auto regions = commands.add(
        {"overlay_drag_regions", Window::overlay, Runs::main_thread},
        [&ports](const Caller& caller, std::vector<arguments::RegionArgument> list) -> CommandResult {
            return overlay_drag_regions(ports, caller, list);
        },
        arguments::Regions{"regions"});
    if (!regions.ok()) {
        return regions;
    }
    return commands.add(
        {"overlay_place", Window::overlay, Runs::main_thread},
        [&ports](const Caller&, std::string player_id, arguments::JsonNumber x, arguments::JsonNumber y)
            -> CommandResult { return overlay_place(ports, player_id, x.value, y.value); },
        arguments::Text{"playerId"}, arguments::Number{"x"}, arguments::Number{"y"});
}

} // namespace pebblewick::drag
