/*
 * Builds and drives one GtkWindow around a WebKit web view. The constructor applies the
 * WindowEntry and adds the view; start then connects the GTK and WebKit signals, whose static
 * handlers turn them into platform WindowEvents for the owner's callback. Commands go through
 * on_main, which runs at once on the main thread or posts the work holding only a weak reference,
 * and yes-or-no questions block in ask_on_main until the main thread answers, while geometry reads
 * refuse to run off the main thread. on_destroy nulls the window and view pointers, and on_main
 * checks that null before running any command.
 */
#include "platform/gtk/gtk_host_window.hpp"

#include "platform/gtk/window_questions.hpp"
#include "platform/run_on_main_and_wait.hpp"
#include "support/trace.hpp"

#include <array>
#include <exception>
#include <gdk/gdkx.h>
#include <iostream>

namespace pebblewick::gtk {
namespace {

// GTK sizes a window it may not resize by what its child asks for and ignores the default size:
// a small web view window came out 200 pixels tall whatever its configured height. Equal lower
// and upper bounds hold the configured size instead, and the window manager still offers no
// resizing.
void hold_inner_size(GtkWindow* window, const platform::WindowEntry& entry) {
    GdkGeometry fixed{};
    fixed.min_width = entry.inner_size.width;
    fixed.max_width = entry.inner_size.width;
    fixed.min_height = entry.inner_size.height;
    fixed.max_height = entry.inner_size.height;
    // Both hints go in one call, with minimum equal to maximum in each dimension.
    gtk_window_set_geometry_hints(window, nullptr, &fixed,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void apply_entry(GtkWindow* window, WebKitWebView* view, const platform::WindowEntry& entry) {
    gtk_window_set_title(window, entry.title.c_str());
    // The default size covers the first mapping, and the resize covers a window GTK has already
    // sized.
    gtk_window_set_default_size(window, entry.inner_size.width, entry.inner_size.height);
    gtk_window_resize(window, entry.inner_size.width, entry.inner_size.height);
    if (entry.min_size) {
        GdkGeometry geometry{};
        geometry.min_width = entry.min_size->width;
        geometry.min_height = entry.min_size->height;
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    // A window that takes no focus is a popup whose owner sizes it to the monitor.
    if (entry.resizable || !entry.focusable) {
        // Resizable gives a resizable window; neither resizable nor focusable gives a popup marked
        // not resizable; only a fixed-size focusable window is held by equal size bounds.
        gtk_window_set_resizable(window, entry.resizable);
    } else {
        hold_inner_size(window, entry);
    }
    gtk_window_set_decorated(window, entry.decorations);
    gtk_window_set_deletable(window, entry.closable);
    gtk_window_set_keep_above(window, entry.always_on_top);
    gtk_window_set_keep_below(window, entry.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, entry.skip_taskbar);
    // The one skip_taskbar flag hides the window from both the taskbar and the pager.
    gtk_window_set_skip_pager_hint(window, entry.skip_taskbar);
    gtk_window_set_accept_focus(window, entry.focusable);
    gtk_window_set_focus_on_map(window, entry.focus_on_creation);
    if (entry.center) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    if (entry.maximized) {
        gtk_window_maximize(window);
    }
    if (entry.fullscreen) {
        gtk_window_fullscreen(window);
    }
    if (entry.visible_on_all_workspaces) {
        gtk_window_stick(window);
    }
    // Transparency needs an RGBA visual when the screen offers one, an app-paintable window so GTK
    // draws no background of its own, and a clear web view background.
    if (entry.transparent) {
        GdkScreen* screen = gtk_window_get_screen(window);
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
            gtk_widget_set_visual(GTK_WIDGET(window), visual);
        }
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
        const GdkRGBA clear{0.0, 0.0, 0.0, 0.0};
        webkit_web_view_set_background_color(view, &clear);
    }
    if (!entry.drag_and_drop) {
        // Without a drop target the view takes no drags.
        gtk_drag_dest_unset(GTK_WIDGET(view));
    }
    if (!entry.focusable) {
        // On the widget, not the GdkWindow: GTK resets a GdkWindow's input shape on realize.
        cairo_region_t* nothing = cairo_region_create();
        // An empty region leaves no part of the window taking input, so pointer events reach
        // whatever lies below.
        gtk_widget_input_shape_combine_region(GTK_WIDGET(window), nothing);
        cairo_region_destroy(nothing);
    }
}

guint32 server_time(GtkWindow* window) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    // A fresh X server timestamp: window managers ignore activation requests without one.
    return native != nullptr && GDK_IS_X11_WINDOW(native) ? gdk_x11_get_server_time(native)
                                                          : GDK_CURRENT_TIME;
}

} // namespace

GtkHostWindow::GtkHostWindow(platform::MainThread& main_thread, platform::Clock& clock,
                             const platform::WindowEntry& entry, WebKitWebView* view, EventCallback on_event)
    : m_main_thread(main_thread), m_clock(clock), m_entry(entry),
      m_window(GTK_WINDOW(gtk_window_new(entry.focusable ? GTK_WINDOW_TOPLEVEL : GTK_WINDOW_POPUP))),
      m_view(view), m_on_event(std::move(on_event)) {
    apply_entry(m_window, m_view, m_entry);
    // The container takes the view's floating reference, so the window owns it from here.
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    // Only the view is shown here; the window itself is shown by start when the entry asks for it.
    gtk_widget_show(GTK_WIDGET(m_view));
}

GtkHostWindow::~GtkHostWindow() {
    if (m_window != nullptr) {
        // Handlers are disconnected first: while the destructor runs, shared_from_this in
        // on_destroy would fail, so the destroy signal must not reach this object.
        g_signal_handlers_disconnect_by_data(m_window, this);
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }
}

// Signals are connected here, not in the constructor, because their handlers use shared_from_this,
// which needs the object to be owned by a shared_ptr already.
void GtkHostWindow::start() {
    g_signal_connect(m_window, "delete-event", G_CALLBACK(&GtkHostWindow::on_delete), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(&GtkHostWindow::on_destroy), this);
    // After GTK's own handlers, which update the window's active flag: a handler that asks
    // whether the window is still in front must hear the answer of after the change.
    g_signal_connect_after(m_window, "focus-in-event", G_CALLBACK(&GtkHostWindow::on_focus_in), this);
    g_signal_connect_after(m_window, "focus-out-event", G_CALLBACK(&GtkHostWindow::on_focus_out), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(&GtkHostWindow::on_configure), this);
    // A reload or a new page after a crashed web process starts a load as well: the listeners
    // of the old page are gone then.
    g_signal_connect(m_view, "load-changed", G_CALLBACK(&GtkHostWindow::on_load_changed), this);
    if (m_entry.visible) {
        gtk_widget_show(GTK_WIDGET(m_window));
    }
}

// On the main thread the operation runs at once and its result is returned; from another thread
// the call returns success at once, the operation's result is dropped, and it is skipped if the
// window is freed or destroyed first.
Result<void> GtkHostWindow::on_main(std::function<Result<void>(GtkHostWindow&)> operation) {
    if (m_main_thread.is_current()) {
        if (m_window == nullptr) {
            return error("window " + m_entry.label + " is destroyed");
        }
        return operation(*this);
    }
    m_main_thread.post([weak = weak_from_this(), operation = std::move(operation)] {
        if (const auto self = weak.lock(); self && self->m_window != nullptr) {
            (void)operation(*self);
        }
    });
    return {};
}

Result<void> GtkHostWindow::show() {
    return on_main([](GtkHostWindow& self) -> Result<void> {
        // This error reaches the caller only on the main thread; posted from elsewhere, it is
        // dropped.
        if (self.m_entry.transparent && !gdk_screen_is_composited(gtk_window_get_screen(self.m_window))) {
            // Without a compositor the transparent pixels would be an opaque black window.
            return error("transparent windows need a compositing manager");
        }
        gtk_widget_show(GTK_WIDGET(self.m_window));
        return {};
    });
}

Result<void> GtkHostWindow::hide() {
    return on_main([](GtkHostWindow& self) -> Result<void> {
        gtk_widget_hide(GTK_WIDGET(self.m_window));
        return {};
    });
}

Result<void> GtkHostWindow::unminimize() {
    return on_main([](GtkHostWindow& self) -> Result<void> {
        gtk_window_deiconify(self.m_window);
        return {};
    });
}

Result<void> GtkHostWindow::set_focus() {
    return on_main([](GtkHostWindow& self) -> Result<void> {
        gtk_window_present_with_time(self.m_window, server_time(self.m_window));
        return {};
    });
}

Result<void> GtkHostWindow::set_position(platform::PhysicalPosition position) {
    return on_main([position](GtkHostWindow& self) -> Result<void> {
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(self.m_window));
        // Physical coordinates become logical by integer division: (1001, 600) at scale 2 moves
        // the window to (500, 300).
        gtk_window_move(self.m_window, position.x / scale, position.y / scale);
        return {};
    });
}

Result<void> GtkHostWindow::close() {
    return on_main([](GtkHostWindow& self) -> Result<void> {
        // Closing raises delete-event, so on_delete can still prevent it; destroy below bypasses
        // that.
        gtk_window_close(self.m_window);
        return {};
    });
}

Result<void> GtkHostWindow::destroy() {
    return on_main([](GtkHostWindow& self) -> Result<void> {
        gtk_widget_destroy(GTK_WIDGET(self.m_window));
        return {};
    });
}

Result<bool> GtkHostWindow::ask_on_main(Result<bool> (*question)(GtkWindow*)) const {
    return platform::run_on_main_and_wait<bool>(
        m_main_thread, m_clock, [kept = shared_from_this(), question]() -> Result<bool> {
            // Any failure of the question is reported as the window having no native window,
            // whatever the question's own error.
            auto answer = question(kept->m_window);
            if (!answer.ok()) {
                return error("window " + kept->label() + " has no native window");
            }
            return answer;
        });
}

Result<void> GtkHostWindow::require_main_thread() const {
    // Geometry reads do not post to the main thread; off the main thread they fail instead.
    if (!m_main_thread.is_current()) {
        return error("window geometry is read on the main thread");
    }
    return {};
}

Result<bool> GtkHostWindow::is_foreground() const {
    return ask_on_main(&is_active_and_not_iconified);
}

Result<bool> GtkHostWindow::is_visible() const {
    return ask_on_main(&is_shown_and_mapped);
}

Result<double> GtkHostWindow::scale_factor() const {
    if (auto on_main = require_main_thread(); !on_main.ok()) {
        return on_main.error();
    }
    return window_scale_factor(m_window);
}

Result<platform::PhysicalPosition> GtkHostWindow::outer_position() const {
    if (auto on_main = require_main_thread(); !on_main.ok()) {
        return on_main.error();
    }
    return window_frame_position(m_window);
}

Result<platform::PhysicalSize> GtkHostWindow::inner_size() const {
    if (auto on_main = require_main_thread(); !on_main.ok()) {
        return on_main.error();
    }
    return window_content_size(m_window);
}

void GtkHostWindow::emit(platform::WindowEvent event) {
    try {
        m_on_event(*this, event);
    } catch (const std::exception& failure) {
        std::cerr << "Window event handler failed: " << failure.what() << std::endl;
    }
}

gboolean GtkHostWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto& window = *static_cast<GtkHostWindow*>(self);
    platform::WindowEvent event(platform::WindowEventKind::close_requested);
    try {
        // Called directly rather than through emit, because the event must still be read after the
        // handler to see whether it prevented the close.
        window.m_on_event(window, event);
    } catch (const std::exception& failure) {
        std::cerr << "Window event handler failed: " << failure.what() << std::endl;
    }
    // TRUE stops GTK's default handler, which would otherwise destroy the window.
    return event.close_prevented() ? TRUE : FALSE;
}

void GtkHostWindow::on_destroy(GtkWidget*, gpointer self) {
    auto& window = *static_cast<GtkHostWindow*>(self);
    // The destroyed handler erases the application's shared_ptr, possibly the last one, so this
    // reference keeps the object alive until the function returns.
    const auto keep_alive = window.shared_from_this();
    g_signal_handlers_disconnect_by_data(window.m_window, self);
    // Nulled before the event goes out, so handlers see a destroyed window, on_main refuses later
    // commands and the destructor skips a second destroy.
    window.m_window = nullptr;
    window.m_view = nullptr;
    window.emit(platform::WindowEvent(platform::WindowEventKind::destroyed));
}

gboolean GtkHostWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkHostWindow*>(self)->emit(platform::WindowEvent::focus_changed(true));
    // FALSE lets GTK's other focus handlers still run.
    return FALSE;
}

gboolean GtkHostWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkHostWindow*>(self)->emit(platform::WindowEvent::focus_changed(false));
    return FALSE;
}

void GtkHostWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, gpointer self) {
    auto& window = *static_cast<GtkHostWindow*>(self);
    if (tracing()) {
        // Names are indexed by the WebKitLoadEvent value, in its declared order from started to
        // finished.
        static constexpr std::array<const char*, 4> steps{"started", "redirected", "committed", "finished"};
        trace_mark("page " + window.m_entry.label + " load " +
                   steps.at(static_cast<std::size_t>(load_event)));
    }
    // Only a started load reaches the owner; the other steps are traced only.
    if (load_event == WEBKIT_LOAD_STARTED) {
        window.emit(platform::WindowEvent(platform::WindowEventKind::page_load_started));
    }
}

gboolean GtkHostWindow::on_configure(GtkWidget* widget, GdkEventConfigure* configure, gpointer self) {
    auto& window = *static_cast<GtkHostWindow*>(self);
    const int scale = gtk_widget_get_scale_factor(widget);
    const platform::PhysicalPosition position{configure->x * scale, configure->y * scale};
    const platform::PhysicalSize size{configure->width * scale, configure->height * scale};
    // The last values start at (-1, -1), so the first configure always emits both events: at (100,
    // 50), 800x600 and scale 2, moved carries (200, 100) and resized 1600x1200.
    if (position != window.m_last_position) {
        window.m_last_position = position;
        window.emit(platform::WindowEvent::moved(position));
    }
    if (size != window.m_last_size) {
        window.m_last_size = size;
        window.emit(platform::WindowEvent::resized(size));
    }
    // FALSE lets GTK's default configure handling go on.
    return FALSE;
}

} // namespace pebblewick::gtk
