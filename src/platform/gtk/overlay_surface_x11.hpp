#pragma once

#include "platform/main_thread.hpp"
#include "platform/overlay_surface.hpp"

namespace pebblewick::gtk {

// The overlay window on X11: an override-redirect popup with a 32-bit visual and an empty input
// shape, which the window manager never sees and so can never activate. Every query asks the X
// server itself, after a sync, so a step checks what the server did rather than what GTK meant.
class X11OverlaySurface final : public platform::OverlaySurface {
  public:
    explicit X11OverlaySurface(platform::MainThread& main_thread) : m_main_thread(main_thread) {}

    [[nodiscard]] Result<void> set_focusable(platform::Window& window, bool focusable) override;
    [[nodiscard]] Result<void> set_ignore_cursor_events(platform::Window& window, bool ignore) override;
    [[nodiscard]] Result<void> make_tool_window(platform::Window& window) override;
    [[nodiscard]] Result<bool> has_overlay_flags(platform::Window& window) override;
    [[nodiscard]] Result<bool> owns_focus(platform::Window& window) override;
    [[nodiscard]] Result<void> map_without_activation(platform::Window& window) override;
    [[nodiscard]] Result<void> unmap(platform::Window& window) override;
    [[nodiscard]] Result<bool> is_visible(platform::Window& window) override;
    [[nodiscard]] Result<void> move_resize(platform::Window& window, platform::PhysicalPosition position,
                                           platform::PhysicalSize size) override;
    [[nodiscard]] Result<void> request_destroy(platform::Window& window) override;

  private:
    platform::MainThread& m_main_thread;
};

} // namespace pebblewick::gtk
