#pragma once

#include "app/host_modules.hpp"
#include "bridge/event_bridge.hpp"
#include "platform/application.hpp"
#include "platform/window.hpp"

namespace pebblewick {

// A page that starts loading, or whose window is destroyed, is gone with everything it listened
// to; a main page that loads anew has also left its room. Main thread, for every window event.
void handle_page_lifecycle(platform::Application& app, HostModules& modules, EventBridge& events,
                           const platform::Window& window, const platform::WindowEvent& event);

} // namespace pebblewick
