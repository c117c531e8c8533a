#include "app/stand_ins.hpp"

namespace pebblewick::stand_in {

Result<void> spawn_drag_thread_without_hook() {
    return {};
}

void stop_absent_drag_thread() {}

Result<void> install_hotkey_subclass_without_hotkey(platform::Window&) {
    return {};
}

Result<void> register_toggle_shortcut_without_hotkey(std::string_view) {
    return error("the toggle hotkey is not built yet");
}

void emit_controls_changed_without_event() {}

void close_chat_never_opened() {}

void handle_chat_window_event_without_chat(platform::Window&, platform::WindowEvent&) {}

} // namespace pebblewick::stand_in
