/*
 * Holds the overlay's main-thread steps and the pool-side helpers that run them. run_overlay_step
 * hands one step to the main thread and blocks for its result. present_overlay applies the flags,
 * then shows, and conceals the window when either fails. conceal_overlay falls back from hiding to
 * destroying. The placing flag brackets every move and resize.
 */
#include "overlay/overlay_steps.hpp"

#include "overlay/overlay_native.hpp"
#include "platform/run_on_main_and_wait.hpp"

namespace pebblewick::overlay {

Result<void> place_overlay(Overlay& overlay, platform::Window& window, platform::PhysicalPosition position,
                           platform::PhysicalSize size) {
    // placing is true only while the native move-resize runs, and it is cleared whether or not
    // that succeeded; handle_display_change reads it to tell placement apart from a real change.
    overlay.control.placing = true;
    auto placed = place_overlay_natively(overlay.platform.surface, window, position, size);
    overlay.control.placing = false;
    return placed;
}

Result<void> hide_overlay_window(Overlay& overlay, platform::Window& window) {
    // The platform hide comes first, then the native routine unmaps the window and confirms it is
    // invisible.
    if (auto hidden = window.hide(); !hidden.ok()) {
        return hidden;
    }
    return hide_overlay_natively(overlay.platform.surface, window);
}

Result<void> show_overlay_window(Overlay& overlay, platform::Window& window) {
    // Any state other than shown (hidden, stopped or exiting) makes this a success that shows
    // nothing.
    if (overlay.control.overlay_state != OverlayState::shown) {
        return {};
    }
    return show_overlay_natively(overlay.platform.surface, window);
}

Result<void> apply_overlay_flags(Overlay& overlay, platform::Window& window) {
    auto& surface = overlay.platform.surface;
    // The order is unfocusable, then click-through, then tool window with its flag check; the
    // first failure skips the rest.
    if (auto unfocusable = surface.set_focusable(window, false); !unfocusable.ok()) {
        return unfocusable;
    }
    if (auto click_through = surface.set_ignore_cursor_events(window, true); !click_through.ok()) {
        return click_through;
    }
    return ensure_tool_window(surface, window);
}

Result<void> destroy_overlay_window(Overlay& overlay, platform::Window& window) {
    return overlay.platform.surface.request_destroy(window);
}

Result<void> run_overlay_step(Overlay& overlay, const std::shared_ptr<platform::Window>& window,
                              OverlayStep step) {
    // The shared pointer is copied into the task, so the window object stays alive until the step
    // has run.
    return platform::run_on_main_and_wait<void>(
        overlay.platform.app.main_thread(), overlay.platform.clock,
        [&overlay, window, step = std::move(step)] { return step(overlay, *window); });
}

Result<void> present_overlay(Overlay& overlay, const std::shared_ptr<platform::Window>& window) {
    auto presented = run_overlay_step(overlay, window, apply_overlay_flags);
    if (presented.ok()) {
        presented = run_overlay_step(overlay, window, show_overlay_window);
    }
    if (presented.ok()) {
        return {};
    }
    // When concealing also fails, its error replaces the show error.
    if (auto concealed = conceal_overlay(overlay, window); !concealed.ok()) {
        return concealed;
    }
    return presented;
}

Result<void> conceal_overlay(Overlay& overlay, const std::shared_ptr<platform::Window>& window) {
    // The hide error is dropped, and only the destroy result is returned.
    if (run_overlay_step(overlay, window, hide_overlay_window).ok()) {
        return {};
    }
    return run_overlay_step(overlay, window, destroy_overlay_window);
}

} // namespace pebblewick::overlay
