#pragma once

#include "overlay/overlay.hpp"
#include "platform/window.hpp"
#include "support/result.hpp"

#include <functional>
#include <memory>

namespace pebblewick::overlay {

// The overlay's main-thread steps. Each runs on the main thread and answers at once.
[[nodiscard]] Result<void> place_overlay(Overlay& overlay, platform::Window& window,
                                         platform::PhysicalPosition position, platform::PhysicalSize size);
[[nodiscard]] Result<void> hide_overlay_window(Overlay& overlay, platform::Window& window);
// Shows nothing unless the overlay is still wanted: a hide, a failure or an exit that arrived
// while the worker was busy keeps the window off the screen.
[[nodiscard]] Result<void> show_overlay_window(Overlay& overlay, platform::Window& window);
[[nodiscard]] Result<void> apply_overlay_flags(Overlay& overlay, platform::Window& window);
[[nodiscard]] Result<void> destroy_overlay_window(Overlay& overlay, platform::Window& window);

using OverlayStep = std::function<Result<void>(Overlay&, platform::Window&)>;

// From the blocking pool: runs `step` on the main thread and waits at most 5 s for it.
[[nodiscard]] Result<void> run_overlay_step(Overlay& overlay, const std::shared_ptr<platform::Window>& window,
                                            OverlayStep step);

// From the blocking pool: makes the window the click-through, unfocusable overlay and shows it
// without activation. On failure the window is concealed again.
[[nodiscard]] Result<void> present_overlay(Overlay& overlay, const std::shared_ptr<platform::Window>& window);
// From the blocking pool: hides the window, or destroys it when hiding fails.
[[nodiscard]] Result<void> conceal_overlay(Overlay& overlay, const std::shared_ptr<platform::Window>& window);

} // namespace pebblewick::overlay
