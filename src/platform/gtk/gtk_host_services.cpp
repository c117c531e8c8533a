#include "platform/gtk/gtk_host_services.hpp"

#include "platform/gtk/desktop_watch_x11.hpp"
#include "platform/gtk/gtk_window_geometry.hpp"
#include "platform/gtk/gtk_window_queries.hpp"
#include "platform/gtk/overlay_immediate_exit.hpp"
#include "platform/gtk/overlay_preference_folder.hpp"
#include "platform/gtk/overlay_surface_x11.hpp"
#include "platform/steady_clock.hpp"

#include <string>

namespace pebblewick::gtk {

HostServices make_host_services(platform::Application& app, std::string_view identifier) {
    auto clock = std::make_unique<platform::SteadyClock>();
    auto queries = std::make_unique<GtkWindowQueries>(app, *clock);
    return HostServices{
        .clock = std::move(clock),
        .overlay_surface = std::make_unique<X11OverlaySurface>(app.main_thread()),
        .desktop_watch = std::make_unique<X11DesktopWatch>(),
        .immediate_exit = std::make_unique<ProcessImmediateExit>(),
        .window_geometry = std::make_unique<GtkWindowGeometry>(app),
        .window_queries = std::move(queries),
        .preference_folder = [folder = std::string(identifier)] { return roaming_app_folder(folder); },
    };
}

} // namespace pebblewick::gtk
