#pragma once

#include "platform/window.hpp"
#include "support/result.hpp"

#include <string_view>

namespace pebblewick::platform {

// Why the overlay cannot be shown on a desktop without a compositing manager: every transparent
// pixel would be opaque black, over the whole screen.
inline constexpr std::string_view no_compositor_reason = "Overlay needs a compositing window manager";

// The native side of the overlay window: what the desktop can do to it and report about it
// beyond the ordinary window operations. Main thread only. Each call fails when the window has
// no native window (not built yet, or destroyed).
class OverlaySurface {
  public:
    virtual ~OverlaySurface() = default;

    [[nodiscard]] virtual Result<void> set_focusable(Window& window, bool focusable) = 0;
    [[nodiscard]] virtual Result<void> set_ignore_cursor_events(Window& window, bool ignore) = 0;
    // Keeps the window out of the taskbar, the pager and the window manager's hands.
    [[nodiscard]] virtual Result<void> make_tool_window(Window& window) = 0;
    // Whether the native window lets every click through and can never be activated.
    [[nodiscard]] virtual Result<bool> has_overlay_flags(Window& window) = 0;
    // Whether the window holds the keyboard focus of the desktop.
    [[nodiscard]] virtual Result<bool> owns_focus(Window& window) = 0;
    [[nodiscard]] virtual Result<void> map_without_activation(Window& window) = 0;
    [[nodiscard]] virtual Result<void> unmap(Window& window) = 0;
    [[nodiscard]] virtual Result<bool> is_visible(Window& window) = 0;
    [[nodiscard]] virtual Result<void> move_resize(Window& window, PhysicalPosition position,
                                                   PhysicalSize size) = 0;
    // Queues the window's destruction to the event loop. A window that is already gone counts
    // as destroyed.
    [[nodiscard]] virtual Result<void> request_destroy(Window& window) = 0;
};

} // namespace pebblewick::platform
