/*
 * Answers questions about a GTK window's state and geometry. Each query first goes through
 * `realized`, so all of them fail in the same way for a window with no native GDK window.
 * Positions and sizes come back in physical pixels: GDK's logical values are multiplied by the
 * widget's integer scale factor.
 */
#include "platform/gtk/window_questions.hpp"

namespace pebblewick::gtk {
namespace {

// A null `window` gets the same error as an unrealized one, so callers need no separate null
// check.
Result<GdkWindow*> realized(GtkWindow* window) {
    GdkWindow* native = window == nullptr ? nullptr : gtk_widget_get_window(GTK_WIDGET(window));
    if (native == nullptr) {
        return error("the window has no native window");
    }
    return native;
}

} // namespace

Result<bool> is_active_and_not_iconified(GtkWindow* window) {
    const auto native = realized(window);
    if (!native.ok()) {
        return native.error();
    }
    const GdkWindowState state = gdk_window_get_state(native.value());
    // Both conditions must hold: a window that is active but iconified answers false.
    return gtk_window_is_active(window) && (state & GDK_WINDOW_STATE_ICONIFIED) == 0;
}

Result<bool> is_shown_and_mapped(GtkWindow* window) {
    const auto native = realized(window);
    if (!native.ok()) {
        return native.error();
    }
    return gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_widget_get_mapped(GTK_WIDGET(window));
}

Result<double> window_scale_factor(GtkWindow* window) {
    const auto native = realized(window);
    if (!native.ok()) {
        return native.error();
    }
    return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(window)));
}

Result<platform::PhysicalPosition> window_frame_position(GtkWindow* window) {
    const auto native = realized(window);
    if (!native.ok()) {
        return native.error();
    }
    GdkRectangle frame{};
    gdk_window_get_frame_extents(native.value(), &frame);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    // The frame extents include the window manager's decorations. For example, a frame at logical
    // (100, 40) with scale 2 gives (200, 80).
    return platform::PhysicalPosition{frame.x * scale, frame.y * scale};
}

Result<platform::PhysicalSize> window_content_size(GtkWindow* window) {
    const auto native = realized(window);
    if (!native.ok()) {
        return native.error();
    }
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    // This is the native window's own size, without decorations, unlike the frame position.
    return platform::PhysicalSize{gdk_window_get_width(native.value()) * scale,
                                  gdk_window_get_height(native.value()) * scale};
}

} // namespace pebblewick::gtk
