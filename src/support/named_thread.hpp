#pragma once

#include "support/result.hpp"

#include <functional>

namespace pebblewick {

// Starts a detached operating-system thread named `name` (at most 15 bytes, as the system keeps
// them) that runs `body`; fails when none can be started.
[[nodiscard]] Result<void> spawn_named_thread(const char* name, std::function<void()> body);

} // namespace pebblewick
