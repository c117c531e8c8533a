#pragma once

#include "platform/application.hpp"

#include <string>
#include <vector>

namespace pebblewick {

// Runs in the first process when the program is started again: a deep link of a registered
// scheme becomes the current link and is announced to every window, then the main window is
// brought back (unminimize, show, focus; each only after the previous succeeded).
void on_second_instance(platform::Application& app, const std::vector<std::string>& args,
                        const std::string& cwd);

} // namespace pebblewick
