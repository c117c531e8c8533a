#include "platform/gtk/native_window.hpp"

namespace pebblewick::gtk {

Result<NativeWindow> native_window(platform::Window& window) {
    auto* host = dynamic_cast<GtkHostWindow*>(&window);
    if (host == nullptr || host->gtk_window() == nullptr) {
        return error("window " + window.label() + " has no native window");
    }
    return NativeWindow{host, host->gtk_window()};
}

Result<::Window> x11_window_id(GtkWindow* window) {
    gtk_widget_realize(GTK_WIDGET(window));
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    if (native == nullptr || !GDK_IS_X11_WINDOW(native)) {
        return error("window has no X11 window");
    }
    return gdk_x11_window_get_xid(native);
}

Display* x11_display(GtkWindow* window) {
    return gdk_x11_display_get_xdisplay(gtk_widget_get_display(GTK_WIDGET(window)));
}

} // namespace pebblewick::gtk
