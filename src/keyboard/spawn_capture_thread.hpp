#pragma once

#include "support/result.hpp"

#include <functional>

namespace pebblewick::keyboard {

// Starts a detached operating-system thread named capture_thread_name that runs `body`.
[[nodiscard]] Result<void> spawn_capture_thread(std::function<void()> body);

} // namespace pebblewick::keyboard
