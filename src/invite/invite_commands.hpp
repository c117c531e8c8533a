#pragma once

#include "bridge/command_registry.hpp"
#include "invite/invite.hpp"

namespace pebblewick::invite {

// Adds "invite_publish". `invite` must outlive the registry.
[[nodiscard]] Result<void> add_invite_commands(CommandRegistry& commands, Invite& invite);

} // namespace pebblewick::invite
