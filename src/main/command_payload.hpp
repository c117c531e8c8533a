#pragma once

#include "support/result.hpp"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace pebblewick {

// The largest argument text a page may send. The biggest real message (a world snapshot of
// six players, 32 stones and 64 effects) is some tens of kilobytes.
inline constexpr std::size_t max_payload_bytes = 1024 * 1024;
// Deeper nesting than any real argument has; the JSON library copies and writes values
// recursively, so a deep enough value would exhaust the stack.
inline constexpr std::size_t max_payload_depth = 64;

// Turns the raw argument text into JSON, refusing with the invalid-arguments text whatever the
// decoders must never see: oversized text, malformed UTF-8, lone surrogates, malformed JSON.
// An empty text is a call without arguments.
[[nodiscard]] Result<nlohmann::json> parse_payload(std::string_view command, std::string_view raw);

} // namespace pebblewick
