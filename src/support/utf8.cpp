/*
 * Validates UTF-8 by walking the text one encoded sequence at a time and, in the same pass, counts
 * the Unicode scalar values and the UTF-16 units they would take. sequence_length checks the lead
 * byte and the allowed range of each following byte; count steps through the text with it and
 * gives up at the first malformed or cut-off sequence. All three public functions are views of
 * count's result, so they reject exactly the same inputs, and empty text is valid with both counts
 * zero.
 */
#include "support/utf8.hpp"

#include <cstdint>

namespace pebblewick {
namespace {

struct Counts {
    std::size_t scalars = 0;
    std::size_t utf16_units = 0;
};

// Length of the sequence that starts at `lead`, or 0 when no well-formed sequence starts there.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t offset) { return static_cast<std::uint8_t>(text[at + offset]); };
    const auto lead = byte(0);
    const auto remaining = text.size() - at;
    // The offset is tested against what remains before the byte is read, so a sequence cut off at
    // the end of the text counts as malformed and nothing past the view is read.
    const auto continuation = [&](std::size_t offset, std::uint8_t low, std::uint8_t high) {
        return offset < remaining && byte(offset) >= low && byte(offset) <= high;
    };
    if (lead <= 0x7F) {
        return 1;
    }
    // C0 and C1 are left out because they could only spell overlong forms of ASCII; stray
    // continuation bytes 0x80..0xBF and F5..FF reach the final return 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(1, 0x80, 0xBF) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 excludes overlong forms, ED excludes the surrogates U+D800..U+DFFF.
        const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
        const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 excludes overlong forms, F4 excludes code points above U+10FFFF.
        const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
        const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2, 0x80, 0xBF) && continuation(3, 0x80, 0xBF) ? 4
                                                                                                        : 0;
    }
    return 0;
}

std::optional<Counts> count(std::string_view text) {
    Counts counts;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto length = sequence_length(text, at);
        if (length == 0) {
            return std::nullopt;
        }
        counts.scalars += 1;
        // Only four-byte sequences, U+10000 and up, need a surrogate pair; "é😀" is 2 + 4 bytes,
        // giving 2 scalars and 1 + 2 = 3 UTF-16 units.
        counts.utf16_units += length == 4 ? 2 : 1;
        at += length;
    }
    return counts;
}

} // namespace

bool is_valid_utf8(std::string_view text) {
    return count(text).has_value();
}

std::optional<std::size_t> scalar_count(std::string_view utf8) {
    const auto counts = count(utf8);
    return counts ? std::optional(counts->scalars) : std::nullopt;
}

std::optional<std::size_t> utf16_unit_count(std::string_view utf8) {
    const auto counts = count(utf8);
    return counts ? std::optional(counts->utf16_units) : std::nullopt;
}

} // namespace pebblewick
