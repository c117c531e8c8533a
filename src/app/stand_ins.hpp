#pragma once

#include "platform/window.hpp"
#include "records/local_session.hpp"
#include "support/result.hpp"

// Stand-ins for the calls of the parts not built yet (keyboard capture, chat, the drag hook
// thread).
namespace pebblewick::stand_in {

// No drag hook thread: the mouse hook is never installed, so DragRegions' `available` stays
// false and there is no thread to stop.
[[nodiscard]] Result<void> spawn_drag_thread_without_hook();
void stop_absent_drag_thread();
// No keyboard capture thread: starting play only marks `capturing`, and there is nothing to
// stop.
[[nodiscard]] Result<void> start_key_capture_without_thread(local_game::LocalSession& session);
void stop_absent_key_capture();
// The chat editor never opens: closing it has nothing to do, and no chat window has events to
// act on.
void close_chat_never_opened();
void handle_chat_window_event_without_chat(platform::Window& window, platform::WindowEvent& event);

} // namespace pebblewick::stand_in
