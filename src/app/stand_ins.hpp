#pragma once

#include "app/host_modules.hpp"
#include "platform/application.hpp"
#include "platform/window.hpp"
#include "support/result.hpp"

// Stand-ins for the calls of the parts not built yet (chat, the drag hook thread, the exit flow).
namespace pebblewick::stand_in {

// No drag hook thread: the mouse hook is never installed, so DragRegions' `available` stays
// false and there is no thread to stop.
[[nodiscard]] Result<void> spawn_drag_thread_without_hook();
void stop_absent_drag_thread();
// The chat editor never opens: closing it has nothing to do, and no chat window has events to
// act on.
void close_chat_never_opened();
void handle_chat_window_event_without_chat(platform::Window& window, platform::WindowEvent& event);
// No exit flow yet: an exit request cleans up and ends the application at once, with code 0,
// as the main window's destruction does.
[[nodiscard]] Result<void> request_exit_by_cleanup(platform::Application& app, HostModules& modules);

} // namespace pebblewick::stand_in
