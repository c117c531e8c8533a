#include "overlay/hide_overlay.hpp"

#include "overlay/overlay_status.hpp"
#include "overlay/overlay_steps.hpp"

#include <string>

namespace pebblewick::overlay {

Result<void> hide_overlay(Overlay& overlay) {
    auto& control = overlay.control;
    auto& app = overlay.platform.app;
    overlay.neighbours.clear_drag_regions();
    overlay.neighbours.close_chat();
    overlay.neighbours.stop_local_play();
    // The main page learns of the end of play from stop_local_play as well; a lost second
    // notice changes nothing there.
    static_cast<void>(overlay.platform.events.emit(std::string("main"), "local-reset", "false"));
    if (const auto window = app.window(overlay_label)) {
        if (auto concealed = conceal_overlay(overlay, window); !concealed.ok()) {
            return concealed;
        }
    }
    const auto state = control.overlay_state.load();
    // The exit flow takes the tray down: a status written now would tell of a hide nobody asked for.
    if (state == OverlayState::exiting) {
        return {};
    }
    return control.status_item.set_text(
        std::string(state == OverlayState::stopped ? status::stopped : status::hidden));
}

} // namespace pebblewick::overlay
