/*
 * Drops the event bridge's listeners for a window whose page starts loading or whose window is
 * destroyed, and resets the network state when the main page reloads.
 */
#include "app/page_lifecycle.hpp"

namespace pebblewick {

void handle_page_lifecycle(platform::Application& app, HostModules& modules, EventBridge& events,
                           const platform::Window& window, const platform::WindowEvent& event) {
    using platform::WindowEventKind;
    if (event.kind() != WindowEventKind::page_load_started && event.kind() != WindowEventKind::destroyed) {
        return;
    }
    events.forget_window(window.label());
    if (event.kind() == WindowEventKind::page_load_started && window.label() == "main") {
        modules.reset_network_state_on_main_load(app);
    }
}

} // namespace pebblewick
