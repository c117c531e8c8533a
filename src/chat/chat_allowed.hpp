#pragma once

#include "chat/chat.hpp"

namespace pebblewick::chat {

// The program's state lets chat be open: in a room, focus mode off, not exiting.
[[nodiscard]] bool chat_allowed_now(Chat& chat);

} // namespace pebblewick::chat
