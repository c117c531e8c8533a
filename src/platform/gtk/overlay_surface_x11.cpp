#include "platform/gtk/overlay_surface_x11.hpp"

#include "platform/gtk/native_window.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <memory>

namespace pebblewick::gtk {
namespace {

constexpr int overlay_depth = 32;

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};
template <typename T> using XPtr = std::unique_ptr<T, XFreeDeleter>;

struct CairoRegionDestroy {
    void operator()(cairo_region_t* region) const { cairo_region_destroy(region); }
};
using CairoRegionPtr = std::unique_ptr<cairo_region_t, CairoRegionDestroy>;

struct Native {
    GtkWindow* window;
    Display* display;
    ::Window xid;
};

Result<Native> native_of(platform::Window& window) {
    const auto found = native_window(window);
    if (!found.ok()) {
        return found.error();
    }
    GtkWindow* gtk_window = found.value().window;
    const auto xid = x11_window_id(gtk_window);
    if (!xid.ok()) {
        return xid.error();
    }
    Display* display = x11_display(gtk_window);
    // The server must have seen every request GTK queued before it is asked about them.
    XSync(display, False);
    return Native{gtk_window, display, xid.value()};
}

bool input_shape_is_empty(Display* display, ::Window xid) {
    int count = 0;
    int ordering = 0;
    XPtr<XRectangle> rectangles(XShapeGetRectangles(display, xid, ShapeInput, &count, &ordering));
    return count == 0;
}

// Absent hints leave focus to the window manager, which never manages an override-redirect
// window; only an explicit "accepts input" would invite a client to focus it.
bool asks_for_input(Display* display, ::Window xid) {
    XPtr<XWMHints> hints(XGetWMHints(display, xid));
    return hints && (hints->flags & InputHint) != 0 && hints->input != False;
}

} // namespace

Result<void> X11OverlaySurface::set_focusable(platform::Window& window, bool focusable) {
    const auto found = native_window(window);
    if (!found.ok()) {
        return found.error();
    }
    gtk_window_set_accept_focus(found.value().window, focusable);
    gtk_window_set_focus_on_map(found.value().window, focusable);
    return {};
}

Result<void> X11OverlaySurface::set_ignore_cursor_events(platform::Window& window, bool ignore) {
    const auto found = native_window(window);
    if (!found.ok()) {
        return found.error();
    }
    // On the widget: GTK resets a GdkWindow's input shape whenever it realizes the window.
    CairoRegionPtr nothing(ignore ? cairo_region_create() : nullptr);
    gtk_widget_input_shape_combine_region(GTK_WIDGET(found.value().window), nothing.get());
    return {};
}

Result<void> X11OverlaySurface::make_tool_window(platform::Window& window) {
    const auto found = native_window(window);
    if (!found.ok()) {
        return found.error();
    }
    GtkWindow* gtk_window = found.value().window;
    gtk_window_set_skip_taskbar_hint(gtk_window, TRUE);
    gtk_window_set_skip_pager_hint(gtk_window, TRUE);
    gtk_widget_realize(GTK_WIDGET(gtk_window));
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(gtk_window));
    if (native == nullptr) {
        return error("window has no X11 window");
    }
    gdk_window_set_override_redirect(native, TRUE);
    return {};
}

Result<bool> X11OverlaySurface::has_overlay_flags(platform::Window& window) {
    const auto native = native_of(window);
    if (!native.ok()) {
        return native.error();
    }
    const auto [gtk_window, display, xid] = native.value();
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, xid, &attributes) == 0) {
        return error("could not read the overlay's X11 attributes");
    }
    return attributes.override_redirect != False && attributes.depth == overlay_depth &&
           input_shape_is_empty(display, xid) && !asks_for_input(display, xid);
}

Result<bool> X11OverlaySurface::owns_focus(platform::Window& window) {
    const auto native = native_of(window);
    if (!native.ok()) {
        return native.error();
    }
    ::Window focus = 0;
    int revert_to = 0;
    XGetInputFocus(native.value().display, &focus, &revert_to);
    return focus == native.value().xid;
}

Result<void> X11OverlaySurface::map_without_activation(platform::Window& window) {
    const auto native = native_of(window);
    if (!native.ok()) {
        return native.error();
    }
    GtkWindow* gtk_window = native.value().window;
    if (!gdk_screen_is_composited(gtk_window_get_screen(gtk_window))) {
        return error(std::string(platform::no_compositor_reason));
    }
    gtk_widget_show(GTK_WIDGET(gtk_window));
    XSync(native.value().display, False);
    return {};
}

Result<void> X11OverlaySurface::unmap(platform::Window& window) {
    const auto native = native_of(window);
    if (!native.ok()) {
        return native.error();
    }
    gtk_widget_hide(GTK_WIDGET(native.value().window));
    XSync(native.value().display, False);
    return {};
}

Result<bool> X11OverlaySurface::is_visible(platform::Window& window) {
    const auto native = native_of(window);
    if (!native.ok()) {
        return native.error();
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(native.value().display, native.value().xid, &attributes) == 0) {
        return error("could not read the overlay's X11 attributes");
    }
    return attributes.map_state != IsUnmapped;
}

Result<void> X11OverlaySurface::move_resize(platform::Window& window, platform::PhysicalPosition position,
                                            platform::PhysicalSize size) {
    const auto native = native_of(window);
    if (!native.ok()) {
        return native.error();
    }
    GtkWindow* gtk_window = native.value().window;
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window));
    gtk_window_move(gtk_window, position.x / scale, position.y / scale);
    gtk_window_resize(gtk_window, size.width / scale, size.height / scale);
    // GTK applies a popup's new geometry on its next layout pass; the server gets it now, so a
    // show that follows maps the window where it belongs.
    gdk_window_move_resize(gtk_widget_get_window(GTK_WIDGET(gtk_window)), position.x / scale,
                           position.y / scale, size.width / scale, size.height / scale);
    XSync(native.value().display, False);
    return {};
}

Result<void> X11OverlaySurface::request_destroy(platform::Window& window) {
    const auto found = native_window(window);
    if (!found.ok()) {
        return {};
    }
    m_main_thread.post([target = std::weak_ptr<GtkHostWindow>(found.value().host->weak_from_this())] {
        if (const auto host = target.lock()) {
            (void)host->destroy();
        }
    });
    return {};
}

} // namespace pebblewick::gtk
