#pragma once

#include <string_view>

namespace pebblewick::controls {

// One of the 51 physical-key names (KeyboardEvent.code) that may drive an action: "KeyA" to
// "KeyZ", "Digit0" to "Digit9", "Numpad0" to "Numpad9", the four arrows and "Space". Case
// matters.
[[nodiscard]] bool is_action_key(std::string_view name);

} // namespace pebblewick::controls
