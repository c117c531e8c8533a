/*
 * Turns the shared control state into the JSON the main page receives, and sends it.
 * controls_snapshot copies the bindings under the settings lock, then pairs them with the shortcut
 * status. emit_controls_changed serialises that pair and emits it to the main window. Either
 * failure only becomes a diagnostic line.
 */
#include "controls/controls_snapshot.hpp"

#include <string>

namespace pebblewick::controls {

using nlohmann::json;

std::string_view status_text(ShortcutStatus status) {
    switch (status) {
    case ShortcutStatus::loading:
        return "loading";
    case ShortcutStatus::registered:
        return "registered";
    case ShortcutStatus::unavailable:
        // An unavailable status, and any value outside the enumeration, falls through to the text
        // after the switch.
        break;
    }
    return "unavailable";
}

std::variant<json, ErrorCode> controls_snapshot(ControlState& state) {
    json fields = json::array();
    {
        const auto settings = state.settings.lock();
        if (!settings.ok()) {
            return error_codes::controls_unavailable;
        }
        for (const auto& key : settings.value()->keys) {
            fields.push_back(key);
        }
        fields.push_back(settings.value()->toggle);
    }
    return json::array(
        {std::move(fields), status_text(state.shortcut_status.load(std::memory_order_acquire))});
}

void emit_controls_changed(Controls& controls) {
    auto& diagnostics = controls.app.diagnostics();
    const auto snapshot = controls_snapshot(controls.state);
    if (const auto* code = std::get_if<ErrorCode>(&snapshot)) {
        diagnostics.write_line("Controls update failed: " + std::string(code->text()));
        return;
    }
    const auto sent = controls.events.emit("main", "local-controls-changed", std::get<json>(snapshot).dump());
    if (!sent.ok()) {
        diagnostics.write_line("Controls update failed: " + sent.error().text);
    }
}

} // namespace pebblewick::controls
