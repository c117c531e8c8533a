#pragma once

#include "support/wiping_allocator.hpp"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace pebblewick {

// A JSON value read from a page's message. A message may carry the device credential, so each text,
// key and node of the value is zeroed when it is released.
using PageJson = nlohmann::basic_json<std::map, std::vector, WipingString, bool, std::int64_t, std::uint64_t,
                                      double, WipingAllocator>;

// The two readings the bridge makes of a page's message. Each buffer they go through, the reader's
// own copies of the token it is at included, is zeroed before it is released.

// Hands `text` to `events` one JSON event at a time, building nothing; false when the reading
// stopped early, at an event refused or at the first fault in the text.
[[nodiscard]] bool scan_page_json(std::string_view text, nlohmann::json_sax<PageJson>& events);
// The whole value `text` holds, or a discarded value when it holds none.
[[nodiscard]] PageJson parse_page_json(std::string_view text);

} // namespace pebblewick
