#pragma once

#include "records/managed_state.hpp"

namespace pebblewick::invite {

// What the invite command reaches: the shared records, among them the overlay's Control with
// the published link and the tray item that copies it.
struct Invite {
    ManagedState& state;
};

} // namespace pebblewick::invite
