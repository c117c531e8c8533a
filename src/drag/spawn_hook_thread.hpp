#pragma once

#include "support/result.hpp"

#include <functional>

namespace pebblewick::drag {

// Starts a detached operating-system thread named drag_thread_name that runs `body`.
[[nodiscard]] Result<void> spawn_hook_thread(std::function<void()> body);

} // namespace pebblewick::drag
