/*
 * Turns a failed worker run or toggle into a stopped overlay. It clears drags, moves the state to
 * stopped, logs the reason, conceals the window and writes the stopped status. A window that can
 * be neither hidden nor destroyed ends the process at once. A status that cannot be written asks
 * the application to exit.
 */
#include "overlay/report_overlay_failure.hpp"

#include "overlay/overlay_status.hpp"
#include "overlay/overlay_steps.hpp"

#include <string>

namespace pebblewick::overlay {

inline constexpr int unsafe_overlay_exit_code = 1;
inline constexpr int status_failure_exit_code = 1;

void report_overlay_failure(Overlay& overlay, const Result<void>& outcome) {
    auto& control = overlay.control;
    auto& app = overlay.platform.app;
    if (control.overlay_state == OverlayState::exiting || outcome.ok()) {
        return;
    }
    overlay.neighbours.clear_drag_regions();
    // When change_overlay_state returns false, nothing is logged, concealed or written.
    if (!change_overlay_state(control.overlay_state, OverlayState::stopped)) {
        return;
    }
    app.diagnostics().write_line("Overlay suspended: " + outcome.error().text);
    // With no overlay window there is nothing to conceal, and only the status is written.
    if (const auto window = app.window(overlay_label)) {
        if (auto concealed = conceal_overlay(overlay, window); !concealed.ok()) {
            app.diagnostics().write_line("Could not remove unsafe overlay: " + concealed.error().text);
            overlay.platform.immediate_exit.exit_now(unsafe_overlay_exit_code);
            return;
        }
    }
    if (auto written = control.status_item.set_text(std::string(status::stopped)); !written.ok()) {
        app.diagnostics().write_line("Could not report overlay failure: " + written.error().text);
        app.exit(status_failure_exit_code);
    }
}

} // namespace pebblewick::overlay
