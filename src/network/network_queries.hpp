#pragma once

#include "network/network_state.hpp"

namespace pebblewick::network {

// Questions other parts of the host ask of the stored record. Each answers false when the lock
// is poisoned or the stored text does not parse, so a broken state never opens chat, never asks
// for an exit confirmation and keeps local play off.

// The mode is "host" or "guest".
[[nodiscard]] bool network_in_room(NetworkState& state);
// The mode is neither "offline" nor "recovering".
[[nodiscard]] bool network_play_allowed(NetworkState& state);
// The player's own room has a guest in it.
[[nodiscard]] bool network_hosting_guests(NetworkState& state);

} // namespace pebblewick::network
