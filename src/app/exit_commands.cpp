#include "app/exit_commands.hpp"

#include "app/exit_cleanup.hpp"
#include "bridge/error_codes.hpp"

namespace pebblewick {

using nlohmann::json;

Result<void> add_exit_commands(CommandRegistry& commands, ExitFlow& flow) {
    if (auto added = commands.add(
            CommandSpec{"app_request_exit", WindowLabel::main, Runs::main_thread},
            [&flow](const Caller&, bool confirmed) -> CommandResult {
                if (confirmed) {
                    begin_exit(flow);
                    return json(nullptr);
                }
                // The page shows its own text; the error's details are of no use to it.
                if (!request_exit(flow).ok()) {
                    return error_codes::exit_request_failed;
                }
                return json(nullptr);
            },
            arguments::Bool{"confirmed"});
        !added.ok()) {
        return added;
    }
    // The page's last call after "app-closing"; it also ends the program on its own, so it neither
    // reads nor sets `exiting`.
    return commands.add(CommandSpec{"app_exit", WindowLabel::main, Runs::main_thread},
                        [&flow](const Caller&) -> CommandResult {
                            clean_up_and_exit(flow.app, flow.modules);
                            return json(nullptr);
                        });
}

} // namespace pebblewick
