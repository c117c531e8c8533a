/*
 * Registers the two drag commands. Each may be called only from the overlay window and runs on the
 * main thread. The lambdas keep references to state, app and events and pass the decoded arguments
 * on.
 */
#include "drag/drag_commands.hpp"

#include "drag/overlay_drag_regions.hpp"
#include "drag/overlay_place.hpp"

#include <string>
#include <vector>

namespace pebblewick::drag {

Result<void> add_drag_commands(CommandRegistry& commands, ManagedState& state, platform::Application& app,
                               platform::EventSink& events) {
    auto regions = commands.add(
        {"overlay_drag_regions", WindowLabel::overlay, Runs::main_thread},
        [&state, &app](const Caller& caller, const std::vector<RegionArgument>& list) -> CommandResult {
            // The caller's label names the window whose geometry turns the regions into screen
            // pixels.
            return overlay_drag_regions(state, app, caller.label, list);
        },
        Regions{"regions"});
    // When the first command cannot be added, the second is never tried.
    if (!regions.ok()) {
        return regions;
    }
    return commands.add(
        {"overlay_place", WindowLabel::overlay, Runs::main_thread},
        [&state, &events](const Caller&, const std::string& player_id, const arguments::JsonNumber& x,
                          const arguments::JsonNumber& y) -> CommandResult {
            return overlay_place(state, events, player_id, x.value, y.value);
        },
        arguments::Text{"playerId"}, arguments::Number{"x"}, arguments::Number{"y"});
}

} // namespace pebblewick::drag
