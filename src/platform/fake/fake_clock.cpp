/*
 * Fake clock whose time moves only through advance; waiters sleep on one condition variable that
 * is woken by each change of time, readiness or waiter count.
 */
#include "platform/fake/fake_clock.hpp"

namespace pebblewick::fake {

platform::Clock::TimePoint FakeClock::now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

bool FakeClock::wait_until(TimePoint deadline, const std::function<bool()>& ready) {
    std::unique_lock lock(m_mutex);
    // Counting and waking on entry lets await_waiting see that a thread has reached the wait.
    ++m_waiting;
    m_changed.notify_all();
    while (!ready() && m_now < deadline) {
        m_changed.wait(lock);
    }
    --m_waiting;
    m_changed.notify_all();
    // ready is evaluated again, so a condition that holds when the deadline passes still counts as
    // true.
    return ready();
}

void FakeClock::notify_waiters() {
    { std::lock_guard lock(m_mutex); }
    m_changed.notify_all();
}

void FakeClock::advance(Duration by) {
    {
        std::lock_guard lock(m_mutex);
        m_now += by;
    }
    m_changed.notify_all();
}

void FakeClock::await_waiting(std::size_t count) const {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_waiting == count; });
}

} // namespace pebblewick::fake
