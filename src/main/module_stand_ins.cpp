/*
 * Empty bodies: the spawn and install calls report success without doing anything, and the rest
 * return at once.
 */
#include "main/module_stand_ins.hpp"

namespace pebblewick::stand_in {

Result<void> spawn_drag_thread() {
    return {};
}

void stop_drag_thread() {}

Result<void> install_hotkey_subclass(platform::Window&) {
    return {};
}

void spawn_controls_load() {}

void handle_chat_window_event(platform::Window&, platform::WindowEvent&) {}

} // namespace pebblewick::stand_in
