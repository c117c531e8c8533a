#pragma once

#include "bridge/command_result.hpp"
#include "network/network_relay.hpp"

#include <nlohmann/json.hpp>

namespace pebblewick::network {

// The body of "network_publish": stores an accepted record and relays it to the overlay; a
// change of room first clears the drag regions, closes chat and stops local play. The record is
// the plain-JSON copy the bridge makes of the page's arguments on every call, node by node; from
// there it is moved, never copied again, since it is a whole snapshot published many times a
// second.
[[nodiscard]] CommandResult network_publish(NetworkRelay& relay, nlohmann::json record);

// A main page that starts loading (a reload, or a new page after its web process crashed) has
// no room any more: the record returns to its start value, with the clean-up and the event of
// a change of mode, so that a stale "recovering" or a room of departed guests does not linger.
void reset_network_state_on_main_load(NetworkRelay& relay);

} // namespace pebblewick::network
