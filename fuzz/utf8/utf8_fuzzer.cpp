/*
 * Cross-checks the host's UTF-8 validation and its two counters against a textbook decoder and
 * against the JSON writer. The writer throws a type_error when dumping invalid UTF-8. All must
 * agree on whether a text is valid. For valid text, the scalar count must equal the decoder's
 * tally, and the UTF-16 unit count must be that tally plus one per supplementary scalar.
 */
#include "harness/invariant.hpp"
#include "support/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pebblewick::fuzz {
namespace {

// Supplementary scalars are those above U+FFFF, which UTF-16 writes as a surrogate pair.
struct Decoded {
    std::size_t scalars = 0;
    std::size_t supplementary = 0;
};

// The textbook decoder: take the length from the lead byte's high bits, assemble the code point,
// then refuse what the standard refuses (overlong forms, surrogates, beyond U+10FFFF). The host
// checks byte ranges instead; the two must agree on every input.
std::optional<Decoded> decode(std::string_view text) {
    Decoded decoded;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[at]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        // Lead bytes 0xxxxxxx, 110xxxxx, 1110xxxx and 11110xxx give lengths 1 to 4. A stray
        // continuation byte (10xxxxxx) and 0xF8 to 0xFF fall through to refusal.
        if ((lead & 0x80U) == 0) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0U) == 0xC0U) {
            length = 2;
            point = lead & 0x1FU;
        } else if ((lead & 0xF0U) == 0xE0U) {
            length = 3;
            point = lead & 0x0FU;
        } else if ((lead & 0xF8U) == 0xF0U) {
            length = 4;
            point = lead & 0x07U;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the text is refused before any continuation byte is
        // read.
        if (text.size() - at < length) {
            return std::nullopt;
        }
        for (std::size_t offset = 1; offset < length; ++offset) {
            const auto next = static_cast<std::uint8_t>(text[at + offset]);
            if ((next & 0xC0U) != 0x80U) {
                return std::nullopt;
            }
            // For C3 A9, point starts as 0x03, then (0x03 << 6) | 0x29 = 0xE9, giving U+00E9.
            point = (point << 6U) | (next & 0x3FU);
        }
        // The table is indexed by length, with index 0 unused. C0 80 decodes to 0, below 0x80 for
        // length 2, so it is refused as overlong.
        constexpr std::uint32_t shortest_from[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
        // F4 90 80 80 decodes to 0x110000 and is refused as beyond the range; ED A0 80 decodes to
        // 0xD800, a surrogate.
        if (point < shortest_from[length] || surrogate || point > 0x10FFFF) {
            return std::nullopt;
        }
        decoded.scalars += 1;
        decoded.supplementary += point > 0xFFFF ? 1 : 0;
        at += length;
    }
    return decoded;
}

// The JSON writer's own check, which the bridge's replies rely on.
bool json_writer_takes(std::string_view text) {
    try {
        // The string is dumped with the default error handler, which throws on invalid UTF-8
        // instead of replacing it.
        static_cast<void>(nlohmann::json(std::string(text)).dump());
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

void check(std::string_view text) {
    const bool valid = is_valid_utf8(text);
    const auto scalars = scalar_count(text);
    const auto units = utf16_unit_count(text);
    const auto expected = decode(text);

    require(scalars.has_value() == valid && units.has_value() == valid, "the three agree on validity");
    require(valid == expected.has_value(), "validity agrees with the textbook decoder");
    require(valid == json_writer_takes(text), "validity agrees with the JSON writer");
    if (!valid) {
        return;
    }
    require(*scalars == expected->scalars, "the scalar count agrees with the textbook decoder");
    // "a" followed by U+1F600 gives 2 scalars and 1 supplementary, so 3 UTF-16 units.
    require(*units == expected->scalars + expected->supplementary,
            "each supplementary scalar counts two UTF-16 units, every other one");
    // Every scalar takes at least one byte, and a two-unit scalar takes four, so neither count can
    // exceed the byte length.
    require(*scalars <= text.size() && *units <= text.size(), "no count exceeds the byte count");
}

} // namespace
} // namespace pebblewick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pebblewick::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
