#pragma once

#include "app/host_modules.hpp"
#include "platform/application.hpp"
#include "platform/window.hpp"

namespace pebblewick {

// Every event of every window, on the main thread: first the overlay, local-session and chat
// hooks, then the main window's own handling (a close only hides it; its destruction ends the
// program after the clean-up).
void handle_window_event(platform::Application& app, HostModules& modules, platform::Window& window,
                         platform::WindowEvent& event);

} // namespace pebblewick
