#pragma once

#include "platform/gtk/gtk_host_window.hpp"
#include "platform/window.hpp"
#include "support/result.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace pebblewick::gtk {

// The GTK and X11 objects behind a platform window, looked up for one native step.
struct NativeWindow {
    GtkHostWindow* host;
    GtkWindow* window;
};

// Fails when the window is not one of ours or is already destroyed.
[[nodiscard]] Result<NativeWindow> native_window(platform::Window& window);
// Realizes the window when needed; fails unless it has an X11 window.
[[nodiscard]] Result<::Window> x11_window_id(GtkWindow* window);
[[nodiscard]] Display* x11_display(GtkWindow* window);

} // namespace pebblewick::gtk
