#pragma once

#include <chrono>
#include <functional>

namespace pebblewick::platform {

// Time and deadline waits in one place, so that a test can move time by hand instead of sleeping.
// A waiter is woken when its condition may have changed (notify_waiters) or when time moves.
class Clock {
  public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

    virtual ~Clock() = default;

    [[nodiscard]] virtual TimePoint now() const = 0;

    // Blocks until `ready` holds (true) or `deadline` has passed (false). `ready` is evaluated
    // under the clock's lock, so whoever makes it true must call notify_waiters afterwards.
    [[nodiscard]] virtual bool wait_until(TimePoint deadline, const std::function<bool()>& ready) = 0;
    virtual void notify_waiters() = 0;
};

} // namespace pebblewick::platform
