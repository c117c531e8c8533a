#pragma once

namespace pebblewick::platform {

// Ends the process at once with `code`: no event loop turn, no clean-up. For a window that must
// leave the screen and cannot, where an orderly exit would leave it up meanwhile.
class ImmediateExit {
  public:
    virtual ~ImmediateExit() = default;
    virtual void exit_now(int code) = 0;
};

} // namespace pebblewick::platform
