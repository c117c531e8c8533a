#pragma once

#include "platform/window.hpp"

// Stand-ins for the calls of the parts not built yet (chat).
namespace pebblewick::stand_in {

// The chat editor never opens: closing it has nothing to do, and no chat window has events to
// act on.
void close_chat_never_opened();
void handle_chat_window_event_without_chat(platform::Window& window, platform::WindowEvent& event);

} // namespace pebblewick::stand_in
