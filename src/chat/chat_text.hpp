#pragma once

#include <cstddef>
#include <string_view>

namespace pebblewick::chat {

inline constexpr std::size_t max_chat_scalars = 50;

// A line the room may show: well-formed UTF-8 of at most 50 Unicode scalar values, none of them
// a C0 or C1 control character or DEL. The empty line is valid.
[[nodiscard]] bool is_valid_chat_text(std::string_view utf8);

} // namespace pebblewick::chat
