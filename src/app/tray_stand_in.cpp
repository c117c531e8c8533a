/*
 * Adds the overlay's commands and then requests that the overlay be shown; if adding the commands
 * fails, it returns before any show request.
 */
#include "app/tray_stand_in.hpp"

#include "overlay/overlay_commands.hpp"
#include "overlay/overlay_worker.hpp"

namespace pebblewick::stand_in {

Result<void> build_tray_without_menu(overlay::Overlay& overlay, CommandRegistry& commands) {
    if (auto added = overlay::add_overlay_commands(commands, overlay); !added.ok()) {
        return added;
    }
    overlay::request_overlay_visibility(overlay, overlay::Visibility::shown);
    return {};
}

} // namespace pebblewick::stand_in
