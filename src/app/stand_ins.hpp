#pragma once

#include "platform/window.hpp"
#include "support/result.hpp"

#include <string_view>

// Stand-ins for the calls of the parts not built yet (the toggle hotkey and the controls
// commands, chat, the drag hook thread).
namespace pebblewick::stand_in {

// No drag hook thread: the mouse hook is never installed, so DragRegions' `available` stays
// false and there is no thread to stop.
[[nodiscard]] Result<void> spawn_drag_thread_without_hook();
void stop_absent_drag_thread();
// No toggle hotkey: there is nothing to install on the main window, and no registration can
// succeed, so the controls load leaves the shortcut status "unavailable".
[[nodiscard]] Result<void> install_hotkey_subclass_without_hotkey(platform::Window& main_window);
[[nodiscard]] Result<void> register_toggle_shortcut_without_hotkey(std::string_view toggle);
// No controls commands: the main page cannot ask for the bindings, so nothing is sent when they
// change.
void emit_controls_changed_without_event();
// The chat editor never opens: closing it has nothing to do, and no chat window has events to
// act on.
void close_chat_never_opened();
void handle_chat_window_event_without_chat(platform::Window& window, platform::WindowEvent& event);

} // namespace pebblewick::stand_in
