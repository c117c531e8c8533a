#pragma once

#include "bridge/page_json.hpp"
#include "platform/command_bridge.hpp"
#include "support/result.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace pebblewick {

using platform::max_page_message_bytes;
inline constexpr std::string_view message_too_large = "Command message too large";
// Deeper nesting of the arguments than any real call has; the JSON library copies and writes
// values recursively, so a deep enough value would exhaust the stack.
inline constexpr std::size_t max_arguments_depth = 64;

// One page message, {"command": <text>, "args": <JSON>}, read once. The arguments are kept
// apart from the name: a call whose arguments are refused must still pass the access table and
// the name match first, so the refusal is only answered after them.
struct PageCall {
    std::string command;
    // An object when the message has no "args"; otherwise the invalid-arguments text of the
    // command bridge when they are too deep, not UTF-8, hold a lone surrogate or are no JSON.
    Result<PageJson> arguments;
};

// Fails with the text the page receives when the message as a whole is unusable: larger than
// the limit, or without a command name that can be read.
[[nodiscard]] Result<PageCall> read_page_message(std::string_view text);

} // namespace pebblewick
