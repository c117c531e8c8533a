#pragma once

#include "platform/overlay_surface.hpp"
#include "platform/window.hpp"
#include "support/result.hpp"

namespace pebblewick::overlay {

// The native routines of the overlay window, main thread only. Each checks its own effect
// afterwards, because the desktop may silently refuse what was asked.
[[nodiscard]] Result<void> hide_overlay_natively(platform::OverlaySurface& surface, platform::Window& window);
[[nodiscard]] Result<void> show_overlay_natively(platform::OverlaySurface& surface, platform::Window& window);
[[nodiscard]] Result<void> place_overlay_natively(platform::OverlaySurface& surface, platform::Window& window,
                                                  platform::PhysicalPosition position,
                                                  platform::PhysicalSize size);
[[nodiscard]] Result<void> ensure_tool_window(platform::OverlaySurface& surface, platform::Window& window);

} // namespace pebblewick::overlay
