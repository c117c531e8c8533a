/*
 * Checks chat::is_valid_chat_text against a second, separate statement of its rule: strict UTF-8
 * decoding, at most max_chat_scalars scalar values, and no C0, DEL or C1 control among them. The
 * local decoder yields scalar values or nothing, and check compares its verdict with the host's
 * for every input. Accepted text must also come back unchanged from a JSON round trip as the first
 * member of a two-element array.
 */
#include "chat/chat_text.hpp"
#include "harness/invariant.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pebblewick::fuzz {
namespace {

// A textbook decoder, written apart from the host's: the shortest form only, no surrogates,
// nothing above U+10FFFF, no truncated sequence.
std::optional<std::vector<std::uint32_t>> decode(std::string_view bytes) {
    std::vector<std::uint32_t> scalars;
    std::size_t index = 0;
    while (index < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[index]);
        std::size_t length = 0;
        std::uint32_t value = 0;
        std::uint32_t lowest = 0;
        // The lead byte's high bits give the sequence length and its payload bits; lowest is the
        // least value that length may encode.
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1Fu;
            lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0Fu;
            lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07u;
            lowest = 0x10000;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the input is refused.
        if (index + length > bytes.size()) {
            return std::nullopt;
        }
        for (std::size_t follow = 1; follow < length; ++follow) {
            const auto next = static_cast<std::uint8_t>(bytes[index + follow]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            // Six payload bits come from each continuation byte.
            value = (value << 6) | (next & 0x3Fu);
        }
        // E.g. C0 80 decodes to 0, below 0x80, so the overlong form is refused; ED A0 80 decodes
        // to 0xD800, a surrogate.
        if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return std::nullopt;
        }
        scalars.push_back(value);
        index += length;
    }
    return scalars;
}

bool is_control(std::uint32_t scalar) {
    // C0 controls 0 to 0x1F, DEL 0x7F and C1 controls 0x80 to 0x9F.
    return scalar <= 0x1F || (scalar >= 0x7F && scalar <= 0x9F);
}

void check(std::string_view text) {
    const bool accepted = chat::is_valid_chat_text(text);
    const auto scalars = decode(text);
    // Text that fails to decode is expected to be refused, whatever its length.
    bool expected = scalars.has_value() && scalars->size() <= chat::max_chat_scalars;
    if (expected) {
        for (const auto scalar : *scalars) {
            expected = expected && !is_control(scalar);
        }
    }
    require(accepted == expected, "a chat line is accepted exactly when it is at most 50 scalar values of "
                                  "well-formed UTF-8 without control characters");
    if (accepted) {
        // dump escapes the text, and parse must restore exactly the same bytes.
        const auto draft = nlohmann::json::array({std::string(text), ""}).dump();
        require(nlohmann::json::parse(draft).at(0).get<std::string>() == text,
                "an accepted line reaches main as it was typed");
    }
}

} // namespace
} // namespace pebblewick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pebblewick::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
