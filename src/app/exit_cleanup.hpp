#pragma once

#include "app/host_modules.hpp"
#include "platform/application.hpp"

namespace pebblewick {

// The clean-up every exit path runs, in this order: drag regions cleared, drag thread stopped,
// overlay Exiting, chat closed, local play stopped.
void run_exit_cleanup(platform::Application& app, HostModules& modules);

// The clean-up, then the end of the application with exit code 0: the main window's destruction
// and the termination signals (SIGTERM, SIGINT, SIGHUP) end this way.
void clean_up_and_exit(platform::Application& app, HostModules& modules);

} // namespace pebblewick
