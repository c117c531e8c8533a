#pragma once

#include "chat/chat.hpp"

#include <cstdint>

namespace pebblewick::chat {

// Ends chat from any thread: clears the armed "/", and when chat was open tells `main` the draft
// is empty, gives the foreground back and hides the window. Never fails; of two concurrent
// calls only one does the closing steps.
void close_chat(Chat& chat);

// Gives the foreground back to the window that had it before chat, but only while the chat
// window is still in front: a user who already moved on keeps the window they chose.
void restore_foreground_after_chat(Chat& chat, platform::Window& chat_window, std::uint64_t saved);

} // namespace pebblewick::chat
