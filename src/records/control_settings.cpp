/*
 * Builds the default bindings: arrow keys for movement, KeyZ for melee, KeyX for stone, and the
 * toggle hotkey.
 */
#include "records/control_settings.hpp"

namespace pebblewick::controls {

ControlSettings default_controls() {
    return ControlSettings{
        .keys = {"ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX"},
        .toggle = "Ctrl+Shift+KeyG",
    };
}

} // namespace pebblewick::controls
