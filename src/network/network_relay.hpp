#pragma once

#include "local_game/local_game.hpp"
#include "main/command_registry.hpp"
#include "network/drag_regions_view.hpp"
#include "network/network_state.hpp"
#include "platform/application.hpp"
#include "support/result.hpp"

#include <nlohmann/json.hpp>

namespace pebblewick::network {

// Everything the network-state relay reaches; the setup step owns the parts.
struct NetworkRelay {
    NetworkState& state;
    local_game::LocalGame& local;
    DragRegionsView& drag_regions;
};

// The bodies of the network commands, after the bridge's window guard.
[[nodiscard]] CommandResult network_publish(NetworkRelay& relay, const nlohmann::json& record);
[[nodiscard]] CommandResult network_read(NetworkState& state);
[[nodiscard]] CommandResult network_bounds(platform::Application& app);

// A main page that starts loading (a reload, or a new page after its web process crashed) has
// no room any more: the record returns to its start value, with the clean-up and the event of
// a change of mode, so that a stale "recovering" or a room of departed guests does not linger.
void reset_network_state_on_main_load(NetworkRelay& relay);

// Adds network_publish, network_read and network_bounds; `relay` and `app` must outlive the
// registry.
[[nodiscard]] Result<void> add_network_commands(CommandRegistry& commands, NetworkRelay& relay,
                                                platform::Application& app);

} // namespace pebblewick::network
