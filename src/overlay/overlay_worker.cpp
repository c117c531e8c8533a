/*
 * Show and hide requests set the wanted overlay state and start a worker run on the blocking pool.
 * Each run takes toggle_lock and then acts on the state as it is at that moment. Several quick
 * requests therefore end in whichever state was set last. A run that cannot take the lock exits
 * the application.
 */
#include "overlay/overlay_worker.hpp"

#include "overlay/hide_overlay.hpp"
#include "overlay/report_overlay_failure.hpp"
#include "overlay/show_overlay.hpp"

namespace pebblewick::overlay {

inline constexpr int poisoned_lock_exit_code = 1;

void request_overlay_visibility(Overlay& overlay, Visibility wanted) {
    auto& control = overlay.control;
    // Drag regions are cleared on every hide request, even when the state does not change.
    if (wanted == Visibility::hidden) {
        overlay.neighbours.clear_drag_regions();
        if (change_overlay_state(control.overlay_state, OverlayState::hidden)) {
            spawn_overlay_worker(overlay);
        }
        return;
    }
    // In focus mode a show request is dropped and the state is left as it is.
    if (control.focus_mode) {
        return;
    }
    if (change_overlay_state(control.overlay_state, OverlayState::shown)) {
        spawn_overlay_worker(overlay);
    }
}

void spawn_overlay_worker(Overlay& overlay) {
    overlay.platform.spawn_blocking([&overlay] { run_overlay_worker(overlay); });
}

void run_overlay_worker(Overlay& overlay) {
    auto& control = overlay.control;
    const auto held = control.toggle_lock.lock();
    if (!held.ok()) {
        overlay.platform.app.exit(poisoned_lock_exit_code);
        return;
    }
    // The state is read after the lock is held, not when the run was spawned, and an exit in
    // progress makes the run do nothing.
    const auto wanted = control.overlay_state.load();
    if (wanted == OverlayState::exiting) {
        return;
    }
    report_overlay_failure(overlay,
                           wanted == OverlayState::shown ? show_overlay(overlay) : hide_overlay(overlay));
}

} // namespace pebblewick::overlay
