/*
 * Watches, for each GTK window, for changes of the X11 desktop and calls that window's callback
 * with a DesktopChange. install builds a Watch that holds the callback, the root window, two atoms
 * and their last-seen values. It then connects GDK screen, display and settings signals, adds a
 * root-window filter for property notices, and subscribes to logind's sleep signal on a system bus
 * that is opened lazily and shared. Every handler receives the Watch pointer, so the Watch stays
 * in m_watches until remove undoes each hookup. remove runs on the window's "destroy" and from the
 * destructor.
 */
#include "platform/gtk/desktop_watch_x11.hpp"

#include "platform/gtk/native_window.hpp"

#include <X11/Xlib.h>
#include <exception>
#include <gdk/gdkx.h>
#include <iostream>
#include <vector>

namespace pebblewick::gtk {

// The map owns each Watch through a unique_ptr, so its address, which is passed to every callback,
// stays fixed while it is installed.
struct X11DesktopWatch::Watch {
    std::function<void(platform::DesktopChange)> on_change;
    GtkWindow* window = nullptr;
    GdkWindow* root = nullptr;
    Atom work_area = 0;
    Atom window_manager = 0;
    // The properties' values as last seen: window managers write them again unchanged when they
    // reconfigure, which is no change of the desktop.
    std::vector<unsigned char> last_work_area;
    std::vector<unsigned char> last_window_manager;
    // Each object paired with the handler id that connect got for it; remove disconnects every
    // one.
    std::vector<std::pair<GObject*, gulong>> handlers;
    GDBusConnection* bus = nullptr;
    guint sleep_subscription = 0;
    gulong destroy_handler = 0;

    // Exceptions from the callback are caught and logged because it runs from GLib and GDK C
    // callbacks. Signals with no better meaning report a layout change.
    void changed(platform::DesktopChange change = platform::DesktopChange::layout) {
        try {
            on_change(change);
        } catch (const std::exception& failure) {
            std::cerr << "Display change handler failed: " << failure.what() << std::endl;
        }
    }
};

namespace {

using Watch = X11DesktopWatch::Watch;

void on_signal(gpointer data) {
    static_cast<Watch*>(data)->changed();
}

void on_prepare_for_sleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                          gpointer data) {
    // Both edges count: true before suspend, false after resume.
    on_signal(data);
}

// The raw bytes of a root-window property; empty when it is not set.
std::vector<unsigned char> root_property(Display* display, ::Window root, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The read asks for at most 1024 32-bit units and does not look at `remaining`, so only the
    // first part of a longer property is compared.
    if (XGetWindowProperty(display, root, property, 0, 1024, False, AnyPropertyType, &type, &format, &items,
                           &remaining, &data) != Success ||
        data == nullptr) {
        return {};
    }
    // Xlib hands 32-bit items as longs.
    const auto item_bytes = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    // For example, 4 items in format 32 where long is 8 bytes copy 32 bytes; 10 items in format 8
    // copy 10 bytes.
    std::vector<unsigned char> bytes(data, data + items * item_bytes);
    XFree(data);
    return bytes;
}

// A differing value becomes the new baseline, so a later notice that repeats it counts as no
// change.
bool value_changed(std::vector<unsigned char>& last, Display* display, ::Window root, Atom property) {
    auto now = root_property(display, root, property);
    if (now == last) {
        return false;
    }
    last = std::move(now);
    return true;
}

GdkFilterReturn on_root_event(GdkXEvent* native, GdkEvent*, gpointer data) {
    const auto* event = static_cast<XEvent*>(native);
    auto* watch = static_cast<Watch*>(data);
    // The filter always returns CONTINUE, so GDK still handles every root event itself.
    if (event->type != PropertyNotify) {
        return GDK_FILTER_CONTINUE;
    }
    Display* display = event->xproperty.display;
    const ::Window root = event->xproperty.window;
    const Atom property = event->xproperty.atom;
    // Thanks to short-circuiting, value_changed reads a property only when the atom matches.
    // Notices for other properties cost no round trip.
    if ((property == watch->work_area && value_changed(watch->last_work_area, display, root, property)) ||
        (property == watch->window_manager &&
         value_changed(watch->last_window_manager, display, root, property))) {
        watch->changed();
    }
    return GDK_FILTER_CONTINUE;
}

void on_composited_changed(gpointer data, GdkScreen* screen) {
    // A compositor that arrives changes nothing shown; one that leaves turns transparency black.
    if (gdk_screen_is_composited(screen) == FALSE) {
        static_cast<Watch*>(data)->changed(platform::DesktopChange::compositing_lost);
    }
}

// Connects in swapped form, so the handler receives &watch as its first argument. The id is
// recorded with its object for remove.
void connect(Watch& watch, gpointer object, const char* signal, GCallback callback) {
    watch.handlers.emplace_back(G_OBJECT(object), g_signal_connect_swapped(object, signal, callback, &watch));
}

} // namespace

X11DesktopWatch::X11DesktopWatch() = default;

// remove erases the entry it is given, so this loop empties the map one window at a time. The
// shared bus is released only after every watch has dropped its subscription and its reference.
X11DesktopWatch::~X11DesktopWatch() {
    while (!m_watches.empty()) {
        remove(m_watches.begin()->first);
    }
    g_clear_object(&m_system_bus);
}

// The bus is tried only once. A failure leaves nullptr and is never retried, so every later
// install skips the sleep subscription.
GDBusConnection* X11DesktopWatch::system_bus() {
    if (!m_system_bus_tried) {
        m_system_bus_tried = true;
        // No system bus (a container, a test session): there is no suspend to hear of.
        m_system_bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    }
    return m_system_bus;
}

Result<void> X11DesktopWatch::install(platform::Window& window,
                                      std::function<void(platform::DesktopChange)> on_change) {
    const auto found = native_window(window);
    if (!found.ok()) {
        return found.error();
    }
    GtkWindow* gtk_window = found.value().window;
    // A second install for the same window fails instead of replacing the callback.
    if (m_watches.contains(gtk_window)) {
        return error("window " + window.label() + " is already watched");
    }
    GdkScreen* screen = gtk_window_get_screen(gtk_window);
    GdkDisplay* display = gdk_screen_get_display(screen);
    if (!GDK_IS_X11_DISPLAY(display)) {
        return error("desktop changes are watched on X11 only");
    }
    auto watch = std::make_unique<Watch>();
    watch->on_change = std::move(on_change);
    watch->window = gtk_window;
    watch->root = gdk_screen_get_root_window(screen);
    watch->work_area = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WORKAREA");
    watch->window_manager = gdk_x11_get_xatom_by_name_for_display(display, "_NET_SUPPORTING_WM_CHECK");
    Display* x_display = gdk_x11_display_get_xdisplay(display);
    const ::Window x_root = gdk_x11_window_get_xid(watch->root);
    // The baselines are read now, so a first notice counts as a change only when it differs from
    // the state at install.
    watch->last_work_area = root_property(x_display, x_root, watch->work_area);
    watch->last_window_manager = root_property(x_display, x_root, watch->window_manager);

    // Swapped handlers receive the watch as their first argument.
    const auto screen_changed = G_CALLBACK(+[](gpointer data, GdkScreen*) { on_signal(data); });
    const auto monitor_changed = G_CALLBACK(+[](gpointer data, GdkMonitor*) { on_signal(data); });
    const auto setting_changed = G_CALLBACK(+[](gpointer data, GParamSpec*) { on_signal(data); });
    connect(*watch, screen, "monitors-changed", screen_changed);
    connect(*watch, screen, "size-changed", screen_changed);
    connect(*watch, screen, "composited-changed", G_CALLBACK(on_composited_changed));
    connect(*watch, display, "monitor-added", monitor_changed);
    connect(*watch, display, "monitor-removed", monitor_changed);
    connect(*watch, gtk_settings_get_for_screen(screen), "notify::gtk-xft-dpi", setting_changed);

    // Adds property-change events to the root's mask while keeping those already selected; without
    // them no PropertyNotify reaches the filter.
    gdk_window_set_events(watch->root, static_cast<GdkEventMask>(gdk_window_get_events(watch->root) |
                                                                 GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(watch->root, on_root_event, watch.get());

    if (GDBusConnection* bus = system_bus()) {
        // Each watch holds its own reference, so the unsubscribe in remove runs on a live
        // connection; remove drops the reference.
        watch->bus = G_DBUS_CONNECTION(g_object_ref(bus));
        watch->sleep_subscription = g_dbus_connection_signal_subscribe(
            bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
            "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_prepare_for_sleep, watch.get(),
            nullptr);
    }
    // The user data here is the X11DesktopWatch, not the Watch, so the handler can find and erase
    // the entry by its window.
    watch->destroy_handler =
        g_signal_connect(gtk_window, "destroy", G_CALLBACK(&X11DesktopWatch::on_window_destroyed), this);
    m_watches.emplace(gtk_window, std::move(watch));
    return {};
}

bool X11DesktopWatch::is_installed(const platform::Window& window) const {
    // const_cast because native_window takes a non-const Window; it is used only for the lookup.
    const auto found = native_window(const_cast<platform::Window&>(window));
    return found.ok() && m_watches.contains(found.value().window);
}

void X11DesktopWatch::on_window_destroyed(GtkWidget* widget, gpointer self) {
    static_cast<X11DesktopWatch*>(self)->remove(GTK_WINDOW(widget));
}

void X11DesktopWatch::remove(GtkWindow* window) {
    const auto found = m_watches.find(window);
    if (found == m_watches.end()) {
        return;
    }
    // The Watch is moved out before the erase so that it stays alive while its hookups are undone.
    // It is freed at the end of scope.
    auto watch = std::move(found->second);
    m_watches.erase(found);
    for (const auto& [object, handler] : watch->handlers) {
        g_signal_handler_disconnect(object, handler);
    }
    gdk_window_remove_filter(watch->root, on_root_event, watch.get());
    if (watch->bus != nullptr) {
        g_dbus_connection_signal_unsubscribe(watch->bus, watch->sleep_subscription);
        g_object_unref(watch->bus);
    }
    // The destroy handler is disconnected too, so a remove run from the destructor leaves no
    // handler pointing at this object.
    g_signal_handler_disconnect(window, watch->destroy_handler);
}

} // namespace pebblewick::gtk
