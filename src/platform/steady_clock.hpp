/*
 * A Clock whose time comes from std::chrono::steady_clock. Its waits sleep on one condition
 * variable, and `notify_waiters` wakes them to recheck their predicates.
 */
#pragma once

#include "platform/clock.hpp"

#include <condition_variable>
#include <mutex>

namespace pebblewick::platform {

class SteadyClock final : public Clock {
  public:
    [[nodiscard]] TimePoint now() const override;
    [[nodiscard]] bool wait_until(TimePoint deadline, const std::function<bool()>& ready) override;
    void notify_waiters() override;

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace pebblewick::platform
