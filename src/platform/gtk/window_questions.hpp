#pragma once

#include "platform/window.hpp"
#include "support/result.hpp"

#include <gtk/gtk.h>

namespace pebblewick::gtk {

// What GTK and GDK say about a realized window; main thread only. Each fails for a window that
// has no native window (not realized yet, or destroyed).
[[nodiscard]] Result<bool> is_active_and_not_iconified(GtkWindow* window);
[[nodiscard]] Result<bool> is_shown_and_mapped(GtkWindow* window);
[[nodiscard]] Result<double> window_scale_factor(GtkWindow* window);
// The frame's corner: where the window manager put the window with its decorations.
[[nodiscard]] Result<platform::PhysicalPosition> window_frame_position(GtkWindow* window);
[[nodiscard]] Result<platform::PhysicalSize> window_content_size(GtkWindow* window);

} // namespace pebblewick::gtk
