/*
 * Decides whether chat may be open now, from the network record and two neighbour callbacks.
 */
#include "chat/chat_allowed.hpp"

#include "records/network_record_view.hpp"

namespace pebblewick::chat {

bool chat_allowed_now(Chat& chat) {
    return network::network_in_room(chat.network) && !chat.neighbours.focus_mode_on() &&
           !chat.neighbours.exiting();
}

} // namespace pebblewick::chat
