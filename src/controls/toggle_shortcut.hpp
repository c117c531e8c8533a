#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pebblewick::controls {

// The hotkey a toggle shortcut names, in the numbers of the Windows hotkey interface the
// shortcut's grammar was made for: the hotkey registration translates them for the desktop.
struct ToggleShortcut {
    // MOD_ALT 1, MOD_CONTROL 2 and MOD_SHIFT 4, combined.
    std::uint32_t modifiers = 0;
    // The virtual-key code: a letter's or digit's ASCII code, or 0x70 to 0x7B for F1 to F12.
    std::uint32_t virtual_key = 0;

    friend bool operator==(const ToggleShortcut&, const ToggleShortcut&) = default;
};

inline constexpr std::uint32_t modifier_alt = 1;
inline constexpr std::uint32_t modifier_ctrl = 2;
inline constexpr std::uint32_t modifier_shift = 4;

// "Ctrl", "Alt", "Shift" in this order, at least two of them and one of them Ctrl or Alt, each
// followed by "+", then "Key" and a capital letter, "Digit" and a digit, or "F1" to "F12".
[[nodiscard]] std::optional<ToggleShortcut> parse_toggle_shortcut(std::string_view text);

} // namespace pebblewick::controls
