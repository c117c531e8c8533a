/*
 * Parses toggle shortcut text into Windows hotkey numbers. The text is split at every plus sign.
 * The leading words are matched against Ctrl, Alt and Shift in that fixed order. The last word
 * becomes a virtual-key code for a letter, a digit or a function key.
 */
#include "controls/toggle_shortcut.hpp"

#include "controls/ascii.hpp"

#include <utility>
#include <vector>

namespace pebblewick::controls {
namespace {

// One below F1's code, so F1 maps to 0x70 and F12 to 0x7B.
constexpr std::uint32_t first_function_key = 0x6F;
constexpr int function_key_count = 12;

std::vector<std::string_view> split_at_plus(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Empty parts are kept: "Ctrl++KeyA" gives "Ctrl", "" and "KeyA", and a trailing plus gives an
    // empty last part.
    for (auto plus = text.find('+'); plus != std::string_view::npos; plus = text.find('+', start)) {
        parts.push_back(text.substr(start, plus - start));
        start = plus + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::optional<std::uint32_t> function_key(std::string_view number) {
    // A leading zero is refused, so "F0" and "F01" fail instead of mapping to a key.
    if (number.empty() || number.size() > 2 || number.front() == '0') {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : number) {
        if (!is_ascii_digit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > function_key_count) {
        return std::nullopt;
    }
    return first_function_key + static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> virtual_key(std::string_view word) {
    if (word.size() == 4 && word.starts_with("Key") && is_ascii_upper(word.back())) {
        // Letter and digit codes equal their ASCII values: "KeyQ" gives 0x51 and "Digit7" gives
        // 0x37.
        return static_cast<std::uint32_t>(word.back());
    }
    if (word.size() == 6 && word.starts_with("Digit") && is_ascii_digit(word.back())) {
        return static_cast<std::uint32_t>(word.back());
    }
    if (word.starts_with("F")) {
        return function_key(word.substr(1));
    }
    return std::nullopt;
}

} // namespace

std::optional<ToggleShortcut> parse_toggle_shortcut(std::string_view text) {
    const auto parts = split_at_plus(text);
    const auto key_word = parts.back();
    std::size_t taken = 0;
    std::uint32_t modifiers = 0;
    for (const auto& [word, bit] : {std::pair<std::string_view, std::uint32_t>{"Ctrl", modifier_ctrl},
                                    {"Alt", modifier_alt},
                                    {"Shift", modifier_shift}}) {
        // Each modifier is tried once, at the current position. Words out of order or repeated
        // stay untaken and fail the count check below. The last part is never taken as a modifier.
        if (taken < parts.size() - 1 && parts[taken] == word) {
            modifiers |= bit;
            ++taken;
        }
    }
    // Two words taken in this order always include Ctrl or Alt: Shift can only come last.
    if (taken != parts.size() - 1 || taken < 2) {
        return std::nullopt;
    }
    const auto key = virtual_key(key_word);
    if (!key) {
        return std::nullopt;
    }
    // For example, "Ctrl+Shift+F5" takes two modifiers for 2 | 4 = 6, and the key 0x6F + 5 = 0x74.
    return ToggleShortcut{.modifiers = modifiers, .virtual_key = *key};
}

} // namespace pebblewick::controls
