/*
 * Queues posted work until a test runs it by hand on the thread that built the object; post itself
 * may be called from any thread.
 */
#include "platform/fake/fake_main_thread.hpp"

#include <stdexcept>
#include <utility>

namespace pebblewick::fake {

void FakeMainThread::post(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
}

bool FakeMainThread::is_current() const {
    return std::this_thread::get_id() == m_owner;
}

std::size_t FakeMainThread::run_pending() {
    if (!is_current()) {
        throw std::logic_error("FakeMainThread::run_pending called off the main thread");
    }
    // Each item runs with the lock released, so it may post more work, which this same loop then
    // runs; if one throws, the rest stay queued.
    std::size_t ran = 0;
    while (true) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) {
                return ran;
            }
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        work();
        ++ran;
    }
}

void FakeMainThread::discard_pending() {
    // Swapped out under the lock and destroyed after it is released, so destructors of dropped
    // work that call post do not relock the mutex already held.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
    }
}

std::size_t FakeMainThread::pending() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

} // namespace pebblewick::fake
