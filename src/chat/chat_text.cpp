/*
 * Checks chat lines: scalar_count rejects malformed UTF-8 and gives the length in scalars, and a
 * byte scan rejects control characters.
 */
#include "chat/chat_text.hpp"

#include "support/utf8.hpp"

#include <cstdint>

namespace pebblewick::chat {
namespace {

// C0 and DEL are single bytes; C1 (U+0080..U+009F) is always encoded as 0xC2 0x80..0x9F.
[[nodiscard]] bool has_control_character(std::string_view utf8) {
    // Every byte of a multi-byte UTF-8 sequence is at least 0x80, so the single-byte test never
    // matches inside one.
    for (std::size_t index = 0; index < utf8.size(); ++index) {
        const auto byte = static_cast<std::uint8_t>(utf8[index]);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
        if (byte == 0xC2 && index + 1 < utf8.size()) {
            const auto next = static_cast<std::uint8_t>(utf8[index + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool is_valid_chat_text(std::string_view utf8) {
    const auto scalars = scalar_count(utf8);
    // Length counts scalars, not bytes: fifty three-byte characters, 150 bytes in all, pass.
    return scalars && *scalars <= max_chat_scalars && !has_control_character(utf8);
}

} // namespace pebblewick::chat
