#pragma once

#include "overlay/overlay.hpp"
#include "platform/desktop_watch.hpp"
#include "platform/window.hpp"

namespace pebblewick::overlay {

// Main thread. Marks the overlay window stale and stops a shown overlay; true when the window
// must leave the screen now (false only while the overlay is being placed).
[[nodiscard]] bool handle_display_change(Overlay& overlay);
// Main thread, for each change the window's desktop watch reports: takes the window off the
// screen at once when the change asks for it, by hiding or else destroying it. A compositing
// manager that leaves is said on standard error: the overlay cannot be shown without one.
void on_display_change(Overlay& overlay, platform::Window& window, platform::DesktopChange change);
// Main thread, for every event of every window; acts only on the overlay window.
void handle_overlay_window_event(Overlay& overlay, platform::Window& window,
                                 const platform::WindowEvent& event);

} // namespace pebblewick::overlay
