/*
 * Registers the overlay's bridge commands. Two of them return the current reduced-effects flag,
 * one for the overlay window and one for the main window. The third lets the overlay page report
 * that its renderer failed.
 */
#include "overlay/overlay_commands.hpp"

#include "bridge/error_codes.hpp"
#include "overlay/overlay_worker.hpp"

namespace pebblewick::overlay {
namespace {

// Marks the renderer failed and stops the overlay, then hides the window directly. It answers null
// on success, or the hide-failed code when no window exists or hiding fails.
CommandResult overlay_renderer_failed(Overlay& overlay) {
    auto& control = overlay.control;
    // Stale from now on: its destruction is no user's hide, and the next show builds anew.
    control.renderer_failed = true;
    overlay.neighbours.clear_drag_regions();
    // A worker starts only when change_overlay_state returns true, so a repeated failure report
    // starts no second run.
    if (change_overlay_state(control.overlay_state, OverlayState::stopped)) {
        spawn_overlay_worker(overlay);
    }
    const auto window = overlay.platform.app.window(overlay_label);
    if (!window || !window->hide().ok()) {
        return error_codes::overlay_hide_failed;
    }
    return nlohmann::json(nullptr);
}

} // namespace

// Stops at the first registration that fails and returns its error, so the commands after it are
// not added.
Result<void> add_overlay_commands(CommandRegistry& commands, Overlay& overlay) {
    const auto read_flag = [&overlay](const Caller&) -> CommandResult {
        return nlohmann::json(overlay.control.reduced_effects.load());
    };
    if (auto added =
            commands.add({.name = "overlay_reduced_effects", .window = WindowLabel::overlay}, read_flag);
        !added.ok()) {
        return added;
    }
    if (auto added =
            commands.add({.name = "preview_reduced_effects", .window = WindowLabel::main}, read_flag);
        !added.ok()) {
        return added;
    }
    return commands.add({.name = "overlay_renderer_failed", .window = WindowLabel::overlay},
                        [&overlay](const Caller&) { return overlay_renderer_failed(overlay); });
}

} // namespace pebblewick::overlay
