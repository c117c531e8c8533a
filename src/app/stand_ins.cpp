#include "app/stand_ins.hpp"

#include "app/exit_cleanup.hpp"

namespace pebblewick::stand_in {

Result<void> spawn_drag_thread_without_hook() {
    return {};
}

void stop_absent_drag_thread() {}

void close_chat_never_opened() {}

void handle_chat_window_event_without_chat(platform::Window&, platform::WindowEvent&) {}

Result<void> request_exit_by_cleanup(platform::Application& app, HostModules& modules) {
    clean_up_and_exit(app, modules);
    return {};
}

} // namespace pebblewick::stand_in
