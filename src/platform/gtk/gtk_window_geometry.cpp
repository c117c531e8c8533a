#include "platform/gtk/gtk_window_geometry.hpp"

#include "platform/gtk/gtk_host_window.hpp"

#include <gtk/gtk.h>
#include <string>

namespace pebblewick::gtk {
namespace {

struct Realized {
    GdkWindow* window;
    int scale;
};

Result<Realized> realized(platform::Application& app, std::string_view label) {
    if (!app.main_thread().is_current()) {
        return error("window geometry is read on the main thread");
    }
    const auto window = app.window(label);
    auto* host = dynamic_cast<GtkHostWindow*>(window.get());
    if (host == nullptr || host->gtk_window() == nullptr) {
        return error("no window labelled " + std::string(label));
    }
    GtkWidget* widget = GTK_WIDGET(host->gtk_window());
    GdkWindow* native = gtk_widget_get_window(widget);
    if (native == nullptr) {
        return error("window " + std::string(label) + " is not realized");
    }
    return Realized{native, gtk_widget_get_scale_factor(widget)};
}

} // namespace

Result<double> GtkWindowGeometry::scale_factor(std::string_view label) {
    const auto found = realized(m_app, label);
    if (!found.ok()) {
        return found.error();
    }
    return static_cast<double>(found.value().scale);
}

Result<platform::PhysicalPosition> GtkWindowGeometry::outer_position(std::string_view label) {
    const auto found = realized(m_app, label);
    if (!found.ok()) {
        return found.error();
    }
    // The frame's corner: where the window manager put the window with its decorations.
    GdkRectangle frame{};
    gdk_window_get_frame_extents(found.value().window, &frame);
    const int scale = found.value().scale;
    return platform::PhysicalPosition{frame.x * scale, frame.y * scale};
}

Result<platform::PhysicalSize> GtkWindowGeometry::inner_size(std::string_view label) {
    const auto found = realized(m_app, label);
    if (!found.ok()) {
        return found.error();
    }
    const int scale = found.value().scale;
    return platform::PhysicalSize{gdk_window_get_width(found.value().window) * scale,
                                  gdk_window_get_height(found.value().window) * scale};
}

} // namespace pebblewick::gtk
