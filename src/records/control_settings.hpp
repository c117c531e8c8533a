#pragma once

#include <array>
#include <string>

namespace pebblewick::controls {

inline constexpr std::size_t action_key_count = 6;

// The seven bindings of play. The action keys are in action order (up, left, down, right, melee,
// stone), which is also the order of the controls file's lines and of the page's wire form.
struct ControlSettings {
    std::array<std::string, action_key_count> keys;
    std::string toggle;

    friend bool operator==(const ControlSettings&, const ControlSettings&) = default;
};

[[nodiscard]] ControlSettings default_controls();

} // namespace pebblewick::controls
