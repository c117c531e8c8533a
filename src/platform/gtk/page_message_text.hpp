#pragma once

#include "platform/gtk/gobject_ptr.hpp"

#include <cstddef>
#include <jsc/jsc.h>
#include <optional>
#include <string>

namespace pebblewick::gtk {

// The UTF-8 bytes of a page's message string, all of them (a NUL inside is kept). Empty when
// the string holds more than `max_units` UTF-16 units: each unit is at least one byte, so such a
// message is too large whatever it holds, and converting it would cost memory and time first.
[[nodiscard]] std::optional<std::string> page_message_text(JSCValue* message, std::size_t max_units);

// A copy of the bytes, which are zeroed in place before the last reference goes: their owner
// releases them as they are, and the engine's allocator is out of the program's reach.
// g_bytes_unref_to_data would not do: it copies bytes GLib did not allocate and releases the
// original as it stood.
[[nodiscard]] std::string take_secret_bytes(GBytesPtr bytes);

} // namespace pebblewick::gtk
