/*
 * Registers the main window's two focus commands. Each captures `focus` by reference, so it must
 * outlive the registry: one reads the mode from the shared state, and the other switches it
 * through set_focus_mode and reports any failure as one error code.
 */
#include "focus/focus_commands.hpp"

#include "bridge/error_codes.hpp"
#include "focus/set_focus_mode.hpp"
#include "records/control_queries.hpp"

namespace pebblewick::focus {

Result<void> add_focus_commands(CommandRegistry& commands, Focus& focus) {
    // Stops at the first registration that fails, so focus_set is never added when focus_read
    // could not be.
    if (auto added = commands.add({.name = "focus_read", .window = WindowLabel::main},
                                  [&focus](const Caller&) -> CommandResult {
                                      return nlohmann::json(overlay::focus_mode_on(focus.state));
                                  });
        !added.ok()) {
        return added;
    }
    return commands.add(
        {.name = "focus_set", .window = WindowLabel::main},
        [&focus](const Caller&, bool focused) -> CommandResult {
            // The page only needs to know that the switch failed; the cause is not its to show.
            if (!set_focus_mode(focus, focused).ok()) {
                return error_codes::focus_change_failed;
            }
            return nlohmann::json(nullptr);
        },
        arguments::Bool{"focused"});
}

} // namespace pebblewick::focus
