#include "platform/steady_clock.hpp"

namespace pebblewick::platform {

Clock::TimePoint SteadyClock::now() const {
    return std::chrono::steady_clock::now();
}

bool SteadyClock::wait_until(TimePoint deadline, const std::function<bool()>& ready) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, deadline, ready);
}

void SteadyClock::notify_waiters() {
    // Taking the lock closes the gap between a waiter's check of `ready` and its sleep.
    { std::lock_guard lock(m_mutex); }
    m_changed.notify_all();
}

} // namespace pebblewick::platform
