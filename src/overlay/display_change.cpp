/*
 * Reacts to display changes and overlay window events. A display change marks the renderer failed,
 * stops a shown overlay through a worker, and unmaps the window, destroying it unless it is
 * already invisible. A focused overlay is hidden at once, and a destroy is requested if hiding
 * fails. When a window cannot be removed, the process exits with code 1.
 */
#include "overlay/display_change.hpp"

#include "overlay/overlay_native.hpp"
#include "overlay/overlay_worker.hpp"

namespace pebblewick::overlay {
namespace {

constexpr int unremovable_overlay_exit_code = 1;

void on_destroyed(Overlay& overlay) {
    auto& control = overlay.control;
    // Once a display change has marked the renderer failed, a destroyed window no longer moves the
    // state from shown to hidden.
    if (control.renderer_failed) {
        return;
    }
    if (change_overlay_state_from(control.overlay_state, OverlayState::shown, OverlayState::hidden)) {
        request_overlay_visibility(overlay, Visibility::hidden);
    }
}

void on_focused(Overlay& overlay, platform::Window& window) {
    overlay.neighbours.clear_drag_regions();
    // The worker is spawned only when this call actually moves the state to stopped, so repeated
    // events do not start a second one.
    if (change_overlay_state(overlay.control.overlay_state, OverlayState::stopped)) {
        spawn_overlay_worker(overlay);
    }
    auto hidden = window.hide();
    if (hidden.ok()) {
        // The native hide is tried only after the window's own hide succeeds; either failure falls
        // through to the destroy request.
        hidden = hide_overlay_natively(overlay.platform.surface, window);
    }
    if (hidden.ok()) {
        return;
    }
    if (auto destroying = overlay.platform.surface.request_destroy(window); !destroying.ok()) {
        overlay.platform.app.diagnostics().write_line("Could not remove focused overlay: " +
                                                      destroying.error().text);
        overlay.platform.immediate_exit.exit_now(unremovable_overlay_exit_code);
    }
}

} // namespace

bool handle_display_change(Overlay& overlay) {
    auto& control = overlay.control;
    // While placing, display changes are ignored, and the caller leaves the window alone.
    if (control.placing) {
        return false;
    }
    control.renderer_failed = true;
    // An overlay that is not shown only records the failure; the caller still unmaps its window
    // and may destroy it.
    if (control.overlay_state != OverlayState::shown) {
        return true;
    }
    overlay.neighbours.clear_drag_regions();
    if (change_overlay_state(control.overlay_state, OverlayState::stopped)) {
        spawn_overlay_worker(overlay);
    }
    return true;
}

void on_display_change(Overlay& overlay, platform::Window& window, platform::DesktopChange change) {
    if (change == platform::DesktopChange::compositing_lost &&
        overlay.control.overlay_state != OverlayState::exiting) {
        overlay.platform.app.diagnostics().write_line("Overlay suspended: " +
                                                      std::string(platform::no_compositor_reason));
    }
    if (!handle_display_change(overlay)) {
        return;
    }
    auto& surface = overlay.platform.surface;
    (void)surface.unmap(window);
    const auto visible = surface.is_visible(window);
    if (visible.ok() && !visible.value()) {
        return;
    }
    // The window is destroyed only while the application still maps its label to this same object,
    // so a window already replaced or removed under that label is left alone.
    const bool still_live = overlay.platform.app.window(window.label()).get() == &window;
    if (still_live && !window.destroy().ok()) {
        overlay.platform.immediate_exit.exit_now(unremovable_overlay_exit_code);
    }
}

void handle_overlay_window_event(Overlay& overlay, platform::Window& window,
                                 const platform::WindowEvent& event) {
    if (window.label() != overlay_label) {
        return;
    }
    if (event.kind() == platform::WindowEventKind::destroyed) {
        on_destroyed(overlay);
    } else if (event.kind() == platform::WindowEventKind::focus_changed && event.focused()) {
        on_focused(overlay, window);
    }
}

} // namespace pebblewick::overlay
