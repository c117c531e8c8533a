#pragma once

#include "platform/clock.hpp"

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace pebblewick::fake {

// Time stands still until the test calls advance; waiters whose deadline is reached then return.
class FakeClock final : public platform::Clock {
  public:
    [[nodiscard]] TimePoint now() const override;
    [[nodiscard]] bool wait_until(TimePoint deadline, const std::function<bool()>& ready) override;
    void notify_waiters() override;

    void advance(Duration by);
    // Returns once exactly `count` threads sit in wait_until, so a test knows a waiter is waiting.
    void await_waiting(std::size_t count) const;

  private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    TimePoint m_now{};
    std::size_t m_waiting = 0;
};

} // namespace pebblewick::fake
