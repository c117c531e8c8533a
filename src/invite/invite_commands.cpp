/*
 * Registers invite_publish for the main window to run on the main thread, passing its optional
 * link argument unchanged to invite_publish.
 */
#include "invite/invite_commands.hpp"

#include "invite/invite_publish.hpp"

namespace pebblewick::invite {

Result<void> add_invite_commands(CommandRegistry& commands, Invite& invite) {
    return commands.add(
        CommandSpec{.name = "invite_publish", .window = WindowLabel::main, .runs = Runs::main_thread},
        [&invite](const Caller&, std::optional<std::string> link) -> CommandResult {
            return invite_publish(invite, std::move(link));
        },
        arguments::OptionalText{"link"});
}

} // namespace pebblewick::invite
