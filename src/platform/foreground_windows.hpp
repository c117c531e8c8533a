#pragma once

#include "support/result.hpp"

#include <cstdint>

namespace pebblewick::platform {

// The desktop's other windows, named by their native handles.
class ForegroundWindows {
  public:
    virtual ~ForegroundWindows() = default;
    // Makes the window the active one again when it still exists and the desktop shows it;
    // a handle of 0, a window gone or a hidden one is left alone. Any thread.
    [[nodiscard]] virtual Result<void> activate_if_shown(std::uint64_t handle) = 0;
};

} // namespace pebblewick::platform
