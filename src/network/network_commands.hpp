#pragma once

#include "bridge/command_registry.hpp"
#include "network/network_relay.hpp"
#include "support/result.hpp"

namespace pebblewick::network {

// The bodies of the two queries, after the bridge's window guard.
[[nodiscard]] CommandResult network_read(NetworkState& state);
[[nodiscard]] CommandResult network_bounds(platform::Application& app);

// Adds network_publish, network_read and network_bounds; `relay` must outlive the registry.
[[nodiscard]] Result<void> add_network_commands(CommandRegistry& commands, NetworkRelay& relay);

} // namespace pebblewick::network
