#include "app/stand_ins.hpp"

namespace pebblewick::stand_in {

Result<void> spawn_drag_thread_without_hook() {
    return {};
}

void stop_absent_drag_thread() {}

void close_chat_never_opened() {}

void handle_chat_window_event_without_chat(platform::Window&, platform::WindowEvent&) {}

} // namespace pebblewick::stand_in
