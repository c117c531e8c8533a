#include "main/module_stand_ins.hpp"

namespace pebblewick::stand_in {

Result<void> Modules::spawn_drag_thread(platform::Application&) {
    return {};
}

Result<void> Modules::install_hotkey_subclass(platform::Application&, platform::Window&) {
    return {};
}

void Modules::spawn_controls_load(platform::Application&) {}

Result<void> Modules::build_tray(platform::Application&) {
    static_cast<void>(m_state.manage(std::make_shared<Control>()));
    return {};
}

void Modules::handle_overlay_window_event(platform::Application&, platform::Window&, platform::WindowEvent&) {
}

void Modules::handle_local_window_event(platform::Application&, platform::Window&, platform::WindowEvent&) {}

void Modules::handle_chat_window_event(platform::Application&, platform::Window&, platform::WindowEvent&) {}

void Modules::clear_drag_regions(platform::Application&) {}

void Modules::stop_drag_thread(platform::Application&) {}

void Modules::mark_overlay_exiting(platform::Application&) {
    if (auto control = m_state.find<Control>()) {
        control->overlay_state.store(OverlayState::exiting);
    }
}

void Modules::close_chat(platform::Application&) {}

void Modules::stop_local_play(platform::Application&) {}

} // namespace pebblewick::stand_in
