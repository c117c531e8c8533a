#pragma once

#include "records/control_settings.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace pebblewick::controls {

inline constexpr std::string_view controls_file_name = "controls";

// The controls file's text: seven lines "name=value" in the fields' order, each ending with a
// line feed, or with a carriage return and a line feed; the last line may lack its ending.
// Values are taken as written, blanks included. Empty when the text has another shape or its
// bindings do not validate.
[[nodiscard]] std::optional<ControlSettings> parse_controls_file(std::string_view text);

// The form the host writes: line feeds only, the last line ended too, no byte-order mark.
[[nodiscard]] std::string controls_file_text(const ControlSettings& settings);

} // namespace pebblewick::controls
