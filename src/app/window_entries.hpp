#pragma once

#include "platform/window_entry.hpp"

#include <optional>
#include <vector>

namespace pebblewick {

// The three windows in the order main, overlay, chat.
[[nodiscard]] std::vector<platform::WindowEntry> window_entries();

// The entry labelled "overlay".
[[nodiscard]] std::optional<platform::WindowEntry> overlay_window_entry();

// The entry labelled "chat".
[[nodiscard]] std::optional<platform::WindowEntry> chat_window_entry();

} // namespace pebblewick
