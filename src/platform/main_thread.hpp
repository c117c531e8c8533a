#pragma once

#include <functional>

namespace pebblewick::platform {

// The event loop's thread. Posted work runs there in FIFO order; posting never blocks.
class MainThread {
  public:
    virtual ~MainThread() = default;
    virtual void post(std::function<void()> work) = 0;
    [[nodiscard]] virtual bool is_current() const = 0;
};

} // namespace pebblewick::platform
