#pragma once

#include "platform/window_entry.hpp"

#include <vector>

namespace pebblewick {

// The three windows in the order main, overlay, chat.
[[nodiscard]] std::vector<platform::WindowEntry> window_entries();

} // namespace pebblewick
