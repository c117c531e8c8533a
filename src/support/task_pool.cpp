/*
 * Tasks queue under one mutex. spawn starts a worker only when queued tasks outnumber idle
 * workers. Each worker loops, taking the front task and running it with the lock released.
 */
#include "support/task_pool.hpp"

#include <exception>
#include <iostream>
#include <utility>

namespace pebblewick {

TaskPool::TaskPool(std::string name, std::size_t max_threads)
    : m_name(std::move(name)), m_max_threads(max_threads == 0 ? 1 : max_threads) {}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads) {
        thread.join();
    }
}

void TaskPool::spawn(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(task));
    // With one idle worker and two tasks queued after the push, a new thread starts; otherwise one
    // sleeping worker is woken.
    if (m_idle < m_queue.size() && m_threads.size() < m_max_threads) {
        m_threads.emplace_back([this] { work(); });
    } else {
        m_wake.notify_one();
    }
}

void TaskPool::work() {
    std::unique_lock lock(m_mutex);
    while (true) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        --m_idle;
        // The queue is empty here only when stopping, so workers drain the queue before the
        // destructor's joins return.
        if (m_queue.empty()) {
            return;
        }
        auto task = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        try {
            task();
        } catch (const std::exception& failure) {
            std::cerr << "Task failed on " << m_name << ": " << failure.what() << '\n';
        } catch (...) {
            std::cerr << "Task failed on " << m_name << '\n';
        }
        // Destroying the task before relocking keeps the destructor of its captured state from
        // running under the mutex.
        task = nullptr;
        lock.lock();
    }
}

} // namespace pebblewick
