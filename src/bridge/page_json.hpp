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

// The two readings the bridge makes of a page's message. Each buffer they take from the heap, the
// reader's own copies of the token it is at included, is zeroed before it is released, and the
// texts of the faults they meet, which the library keeps in plain strings, quote nothing of the
// message. Not zeroed: what the reader keeps in its own fields on the stack of the call, the
// character at hand and the first bytes of a text, which a string holds inside itself until it
// outgrows them; they stay there until the stack is used again.

// Hands `text` to `events` one JSON event at a time, building nothing; false when the reading
// stopped early, at an event refused or at the first fault in the text.
[[nodiscard]] bool scan_page_json(std::string_view text, nlohmann::json_sax<PageJson>& events);
// The whole value `text` holds, or a discarded value when it holds none.
[[nodiscard]] PageJson parse_page_json(std::string_view text);

} // namespace pebblewick
