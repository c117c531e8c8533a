/*
 * Counts each thread from before it is spawned until it finishes or is turned away, and lists by
 * name those inside their bodies. Waits and close sleep on one condition variable, which each
 * finish signals.
 */
#include "support/thread_gate.hpp"

#include <algorithm>

namespace pebblewick {

Result<void> ThreadGate::start(const std::shared_ptr<ThreadGate>& gate, const SpawnThread& spawn,
                               std::string name, std::function<void()> body) {
    // The thread is counted before it is spawned, so a wait that begins right after start already
    // includes it; a failed spawn takes the count back.
    gate->admit();
    auto started = spawn([gate, name = std::move(name), body = std::move(body)] {
        // The lambda's copy of the shared pointer keeps the gate alive while the thread runs. A
        // closed gate counts the thread as finished without running its body.
        if (!gate->enter(name)) {
            return;
        }
        body();
        gate->leave(name);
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

bool ThreadGate::enter(const std::string& name) {
    const std::lock_guard lock(m_mutex);
    if (m_closed) {
        finish_one();
        return false;
    }
    m_inside.push_back(name);
    return true;
}

void ThreadGate::leave(const std::string& name) {
    const std::lock_guard lock(m_mutex);
    // Removes only the first entry of that name, so two threads that share a name are each
    // tracked.
    m_inside.erase(std::ranges::find(m_inside, name));
    finish_one();
}

bool ThreadGate::wait_until_done(std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [this] { return m_unfinished == 0; });
}

void ThreadGate::close(std::chrono::milliseconds patience, const OnSlow& on_slow) {
    std::unique_lock lock(m_mutex);
    m_closed = true;
    const auto none_inside = [this] { return m_inside.empty(); };
    if (m_changed.wait_for(lock, patience, none_inside)) {
        return;
    }
    // Unlocked: a report may take its time, and a thread that leaves meanwhile needs the lock.
    lock.unlock();
    // on_slow runs with the lock released and may use the stragglers to list names or wait longer.
    // Afterwards the close waits with no limit.
    Stragglers stragglers(*this, patience);
    on_slow(stragglers);
    lock.lock();
    m_changed.wait(lock, none_inside);
}

// Called with the lock held.
void ThreadGate::finish_one() {
    --m_unfinished;
    m_changed.notify_all();
}

std::string ThreadGate::Stragglers::names() const {
    const std::lock_guard lock(m_gate.m_mutex);
    std::string names;
    for (const auto& name : m_gate.m_inside) {
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

bool ThreadGate::Stragglers::wait_until_gone(std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_gate.m_mutex);
    return m_gate.m_changed.wait_for(lock, deadline, [this] { return m_gate.m_inside.empty(); });
}

} // namespace pebblewick
