#pragma once

#include "bridge/command_registry.hpp"
#include "platform/application.hpp"
#include "support/result.hpp"

namespace pebblewick {

// The deep-link query answers the current link list, or null while it is empty.
[[nodiscard]] CommandResult current_deep_links(platform::Application& app);
// Closes the caller's window as its close button does; for the main window the window-event
// handler turns that into a hide.
[[nodiscard]] CommandResult close_window(platform::Application& app, const Caller& caller);

// Adds the calls the pages may make of the host itself besides event subscription:
// "plugin:deep-link|get_current" and "plugin:window|close". `app` must outlive the registry.
[[nodiscard]] Result<void> add_plugin_commands(CommandRegistry& commands, platform::Application& app);

} // namespace pebblewick
