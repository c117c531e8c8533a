#pragma once

#include "bridge/command_result.hpp"
#include "invite/invite.hpp"

#include <optional>
#include <string>

namespace pebblewick::invite {

// Publishes `link` for the tray's copy item, or withdraws the published one when none is given.
// Main thread.
[[nodiscard]] CommandResult invite_publish(Invite& invite, std::optional<std::string> link);

} // namespace pebblewick::invite
