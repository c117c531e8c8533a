/*
 * Native routines for the overlay surface, each of which acts and then reads the result back.
 * Hiding unmaps the window and then requires it to be invisible. Showing first requires the
 * click-through and no-activate flags and no focus, then maps the window and requires it to be
 * visible and unfocused. Making a tool window ends with the same flag check.
 */
#include "overlay/overlay_native.hpp"

namespace pebblewick::overlay {
namespace {

constexpr auto lacks_flags = "Overlay lacks native click-through or no-activate flags";

// A failed query returns its own error, while a successful query reporting no flags becomes
// lacks_flags.
Result<void> require_overlay_flags(platform::OverlaySurface& surface, platform::Window& window) {
    const auto flags = surface.has_overlay_flags(window);
    if (!flags.ok()) {
        return flags.error();
    }
    if (!flags.value()) {
        return error(lacks_flags);
    }
    return {};
}

} // namespace

Result<void> hide_overlay_natively(platform::OverlaySurface& surface, platform::Window& window) {
    if (auto unmapped = surface.unmap(window); !unmapped.ok()) {
        return unmapped;
    }
    const auto visible = surface.is_visible(window);
    if (!visible.ok()) {
        return visible.error();
    }
    if (visible.value()) {
        return error("Overlay remained visible after hiding");
    }
    return {};
}

Result<void> show_overlay_natively(platform::OverlaySurface& surface, platform::Window& window) {
    if (auto flags = require_overlay_flags(surface, window); !flags.ok()) {
        return flags;
    }
    // Refuses to map a window that already owns focus, so the routine never succeeds with a
    // focused overlay.
    const auto focused_before = surface.owns_focus(window);
    if (!focused_before.ok()) {
        return focused_before.error();
    }
    if (focused_before.value()) {
        return error("Overlay unexpectedly owns foreground focus");
    }
    if (auto mapped = surface.map_without_activation(window); !mapped.ok()) {
        return mapped;
    }
    const auto visible = surface.is_visible(window);
    const auto focused = surface.owns_focus(window);
    // A failed query counts as a failure: success needs both reads to work and to confirm the
    // window is visible and unfocused.
    if (visible.ok() && visible.value() && focused.ok() && !focused.value()) {
        return {};
    }
    (void)surface.unmap(window);
    // Before this error the window is unmapped again and that result is ignored, so a show that
    // cannot be confirmed does not leave the window mapped on purpose.
    return error("Overlay could not be shown without activation");
}

Result<void> place_overlay_natively(platform::OverlaySurface& surface, platform::Window& window,
                                    platform::PhysicalPosition position, platform::PhysicalSize size) {
    return surface.move_resize(window, position, size);
}

// The flag check runs after the window becomes a tool window, so both must hold for success.
Result<void> ensure_tool_window(platform::OverlaySurface& surface, platform::Window& window) {
    if (auto made = surface.make_tool_window(window); !made.ok()) {
        return made;
    }
    return require_overlay_flags(surface, window);
}

} // namespace pebblewick::overlay
