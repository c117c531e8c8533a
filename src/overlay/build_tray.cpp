/*
 * Registers the overlay's commands and, only if that succeeds, makes the first visibility request,
 * passing false.
 */
#include "overlay/build_tray.hpp"

#include "overlay/overlay_commands.hpp"
#include "overlay/overlay_worker.hpp"

namespace pebblewick::overlay {

Result<void> build_tray(Overlay& overlay, CommandRegistry& commands) {
    if (auto added = add_overlay_commands(commands, overlay); !added.ok()) {
        return added;
    }
    request_overlay_visibility(overlay, false);
    return {};
}

} // namespace pebblewick::overlay
