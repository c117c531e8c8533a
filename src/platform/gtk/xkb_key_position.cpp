/*
 * Maps an XKB key-position name to a web key code and a set of flags. `web_code` tries the fixed
 * table first, then the number row "AE", then the three letter rows. Each row check reads a
 * two-digit column out of the four-character name. A name that matches none of these gets an empty
 * code. `key_position` sets its flags by exact name comparison, independently of the code.
 */
#include "platform/gtk/xkb_key_position.hpp"

#include <array>
#include <charconv>
#include <utility>

namespace pebblewick::gtk {
namespace {

// `letter_rows[i]` goes with `letter_row_prefixes[i]`, and column n picks the nth character of
// that row.
constexpr std::string_view letter_rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr std::string_view letter_row_prefixes[] = {"AD", "AC", "AB"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> fixed_names{{
    {"SPCE", "Space"},
    {"KP0", "Numpad0"},
    {"KP1", "Numpad1"},
    {"KP2", "Numpad2"},
    {"KP3", "Numpad3"},
    {"KP4", "Numpad4"},
    {"KP5", "Numpad5"},
    {"KP6", "Numpad6"},
    {"KP7", "Numpad7"},
    {"KP8", "Numpad8"},
    {"KP9", "Numpad9"},
    {"UP", "ArrowUp"},
    {"LEFT", "ArrowLeft"},
    {"RGHT", "ArrowRight"},
    {"DOWN", "ArrowDown"},
}};

constexpr std::string_view modifier_names[] = {"LCTL", "RCTL", "LALT", "RALT", "LWIN", "RWIN"};
constexpr std::string_view shift_names[] = {"LFSH", "RTSH"};

// The column of a row key ("AC03" is 3), or 0.
int column_of(std::string_view name, std::string_view prefix) {
    // 0 means "not this row", since valid columns start at 1. Names such as "AC1" or "AC103" fail
    // the size check.
    if (name.size() != 4 || !name.starts_with(prefix)) {
        return 0;
    }
    int column = 0;
    const auto digits = name.substr(2);
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), column);
    // Any character left over after the digits yields 0. For example, "AC0X" parses 0 and stops
    // before "X".
    return parsed.ec == std::errc() && parsed.ptr == digits.data() + digits.size() ? column : 0;
}

std::string web_code(std::string_view name) {
    for (const auto& [xkb, code] : fixed_names) {
        if (name == xkb) {
            return std::string(code);
        }
    }
    if (const int column = column_of(name, "AE"); column >= 1 && column <= 10) {
        // `% 10` sends column 10, the key after 9, to "Digit0"; "AE01" becomes "Digit1".
        return "Digit" + std::to_string(column % 10);
    }
    for (std::size_t row = 0; row < std::size(letter_rows); ++row) {
        const auto column = static_cast<std::size_t>(column_of(name, letter_row_prefixes[row]));
        if (column >= 1 && column <= letter_rows[row].size()) {
            // Example: "AC03" matches row 1 with column 3, so this returns "Key" plus
            // `letter_rows[1][2]`, which is "KeyD".
            return std::string("Key") + letter_rows[row][column - 1];
        }
    }
    return {};
}

template <std::size_t Count> bool is_one_of(std::string_view name, const std::string_view (&names)[Count]) {
    for (const auto candidate : names) {
        if (name == candidate) {
            return true;
        }
    }
    return false;
}

} // namespace

// "AB10" gets the slash flag but an empty code, because that row holds only 7 letters.
KeyPosition key_position(std::string_view xkb_name) {
    return KeyPosition{
        .web_code = web_code(xkb_name),
        .escape = xkb_name == "ESC",
        .slash = xkb_name == "AB10",
        .modifier = is_one_of(xkb_name, modifier_names),
        .shift = is_one_of(xkb_name, shift_names),
    };
}

} // namespace pebblewick::gtk
