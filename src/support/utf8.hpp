#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pebblewick {

// Text limits are stated in Unicode scalar values or in UTF-16 units (what a page's `length`
// counts); both counts refuse text that is not well-formed UTF-8 (overlong forms,
// surrogates, code points above U+10FFFF, truncated sequences).
[[nodiscard]] bool is_valid_utf8(std::string_view text);
[[nodiscard]] std::optional<std::size_t> scalar_count(std::string_view utf8);
[[nodiscard]] std::optional<std::size_t> utf16_unit_count(std::string_view utf8);

} // namespace pebblewick
