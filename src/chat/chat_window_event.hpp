#pragma once

#include "chat/chat.hpp"

namespace pebblewick::chat {

// The chat part of the window-event handler: ends chat when its window is destroyed, or loses
// the focus while it is no longer the desktop's unminimised active window. Any other window's
// events are not its business.
void handle_chat_window_event(Chat& chat, platform::Window& window, const platform::WindowEvent& event);

} // namespace pebblewick::chat
