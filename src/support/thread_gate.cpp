#include "support/thread_gate.hpp"

namespace pebblewick {

Result<void> ThreadGate::start(const std::shared_ptr<ThreadGate>& gate, const SpawnThread& spawn,
                               std::function<void()> body) {
    gate->admit();
    auto started = spawn([gate, body = std::move(body)] {
        if (!gate->enter()) {
            return;
        }
        body();
        gate->leave();
    });
    if (!started.ok()) {
        gate->withdraw();
    }
    return started;
}

void ThreadGate::admit() {
    const std::lock_guard lock(m_mutex);
    ++m_unfinished;
}

void ThreadGate::withdraw() {
    const std::lock_guard lock(m_mutex);
    finish_one();
}

bool ThreadGate::enter() {
    const std::lock_guard lock(m_mutex);
    if (m_closed) {
        finish_one();
        return false;
    }
    ++m_inside;
    return true;
}

void ThreadGate::leave() {
    const std::lock_guard lock(m_mutex);
    --m_inside;
    finish_one();
}

bool ThreadGate::wait_until_done(std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [this] { return m_unfinished == 0; });
}

void ThreadGate::close(std::chrono::milliseconds patience, const std::function<void()>& on_slow) {
    std::unique_lock lock(m_mutex);
    m_closed = true;
    const auto none_inside = [this] { return m_inside == 0; };
    if (m_changed.wait_for(lock, patience, none_inside)) {
        return;
    }
    // Unlocked: a report may take its time, and a thread that leaves meanwhile needs the lock.
    lock.unlock();
    on_slow();
    lock.lock();
    m_changed.wait(lock, none_inside);
}

// Called with the lock held.
void ThreadGate::finish_one() {
    --m_unfinished;
    m_changed.notify_all();
}

} // namespace pebblewick
