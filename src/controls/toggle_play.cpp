/*
 * Implements the single toggle action as a priority chain. An open chat editor is closed first.
 * Otherwise active play is stopped. Only otherwise is key capture started, and not when focus mode
 * or the network mode forbids it.
 */
#include "controls/toggle_play.hpp"

namespace pebblewick::controls {

Result<void> toggle_play(PlayToggle& toggle) {
    if (toggle.chat.is_open.load()) {
        toggle.close_chat();
        return {};
    }
    if (toggle.session.play_active()) {
        toggle.stop_local_play();
        return {};
    }
    if (toggle.focus_mode_on() || !toggle.network_play_allowed()) {
        return {};
    }
    return toggle.start_key_capture();
}

void on_toggle_hotkey(PlayToggle& toggle, platform::Diagnostics& diagnostics) {
    if (const auto toggled = toggle_play(toggle); !toggled.ok()) {
        diagnostics.write_line("Could not switch PLAY: " + toggled.error().text);
    }
}

} // namespace pebblewick::controls
