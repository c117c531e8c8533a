#pragma once

#include "bridge/error_codes.hpp"
#include "controls/controls.hpp"

#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>

namespace pebblewick::controls {

[[nodiscard]] std::string_view status_text(ShortcutStatus status);

// The bindings and the hotkey's status as the main page receives them:
// [[up, left, down, right, melee, stone, toggle], status]. "CONTROLS_UNAVAILABLE" when
// `settings` is poisoned.
[[nodiscard]] std::variant<nlohmann::json, ErrorCode> controls_snapshot(ControlState& state);

// Sends the snapshot to the main page as "local-controls-changed". A failure is only written to
// standard error: the page can always ask again.
void emit_controls_changed(Controls& controls);

} // namespace pebblewick::controls
