#pragma once

namespace pebblewick::controls {

// Key names are compared byte by byte; the <cctype> tests follow the C locale of the moment and
// may take other bytes for letters.
[[nodiscard]] constexpr bool is_ascii_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
[[nodiscard]] constexpr bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace pebblewick::controls
