#pragma once

#include "platform/command_bridge.hpp"
#include "support/result.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace pebblewick::platform {

// A page message is the text {"command": <text>, "args": <JSON>}; anything larger than this
// is refused before it is parsed.
inline constexpr std::size_t max_page_message_bytes = 1024 * 1024;

// Reads one page message sent by the view labelled `label`. The error text is the JSON
// rejection value the page receives.
[[nodiscard]] Result<IncomingCommand> read_page_message(std::string label, std::string_view text);

} // namespace pebblewick::platform
