#pragma once

#include <cstddef>
#include <jsc/jsc.h>
#include <optional>
#include <string>

namespace pebblewick::gtk {

// The UTF-8 bytes of a page's message string, all of them (a NUL inside is kept). Empty when
// the string holds more than `max_units` UTF-16 units: each unit is at least one byte, so such a
// message is too large whatever it holds, and converting it would cost memory and time first.
[[nodiscard]] std::optional<std::string> page_message_text(JSCValue* message, std::size_t max_units);

} // namespace pebblewick::gtk
