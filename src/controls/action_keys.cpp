/*
 * Recognises action key names from three prefix families, each followed by exactly one character,
 * plus five fixed names.
 */
#include "controls/action_keys.hpp"

#include "controls/ascii.hpp"

#include <algorithm>
#include <array>

namespace pebblewick::controls {
namespace {

// The size test rejects "Key" alone and "KeyAB"; "Digit7" passes as 6 = 5 + 1 characters with a
// digit last.
bool is_prefix_and_one(std::string_view name, std::string_view prefix, bool (*last)(char)) {
    return name.size() == prefix.size() + 1 && name.starts_with(prefix) && last(name.back());
}

} // namespace

bool is_action_key(std::string_view name) {
    constexpr std::array<std::string_view, 5> named = {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
                                                       "Space"};
    return is_prefix_and_one(name, "Key", is_ascii_upper) ||
           is_prefix_and_one(name, "Digit", is_ascii_digit) ||
           is_prefix_and_one(name, "Numpad", is_ascii_digit) || std::ranges::find(named, name) != named.end();
}

} // namespace pebblewick::controls
