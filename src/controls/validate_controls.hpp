#pragma once

#include "bridge/error_codes.hpp"
#include "records/control_settings.hpp"

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace pebblewick::controls {

using ValidatedControls = std::variant<ControlSettings, ErrorCode>;

// The one check of new bindings, for the controls file and the controls command alike; the first
// failure wins: "INVALID_CONTROLS" (not six keys), "INVALID_KEY", "DUPLICATE_KEY" (the toggle is
// never compared with the keys: it always carries modifiers), "INVALID_SHORTCUT".
[[nodiscard]] ValidatedControls validate_controls(std::span<const std::string> keys, std::string_view toggle);

} // namespace pebblewick::controls
