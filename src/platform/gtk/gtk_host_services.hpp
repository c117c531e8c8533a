#pragma once

#include "platform/application.hpp"
#include "platform/host_services.hpp"

#include <string_view>

namespace pebblewick::gtk {

// The host's desktop services on GTK and X11, for the application `app` identified by `identifier`.
// Main thread only.
[[nodiscard]] platform::HostServices make_host_services(platform::Application& app,
                                                        std::string_view identifier);

} // namespace pebblewick::gtk
