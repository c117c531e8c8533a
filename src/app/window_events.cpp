/*
 * Routes every window event to the three module hooks, then handles the main window alone. A close
 * request is cancelled and the window is hidden instead, and the window's destruction runs the
 * clean-up and exits.
 */
#include "app/window_events.hpp"

#include "app/exit_cleanup.hpp"

namespace pebblewick {

void handle_window_event(platform::Application& app, HostModules& modules, platform::Window& window,
                         platform::WindowEvent& event) {
    modules.handle_overlay_window_event(app, window, event);
    modules.handle_local_window_event(app, window, event);
    modules.handle_chat_window_event(app, window, event);
    if (window.label() != "main") {
        return;
    }
    switch (event.kind()) {
    case platform::WindowEventKind::close_requested:
        // The close is cancelled first, so the window survives even when hiding it fails.
        event.prevent_close();
        if (auto hidden = window.hide(); !hidden.ok()) {
            app.diagnostics().write_line("Could not hide Pebblewick: " + hidden.error().text);
        }
        return;
    case platform::WindowEventKind::destroyed:
        clean_up_and_exit(app, modules);
        return;
    default:
        return;
    }
}

} // namespace pebblewick
