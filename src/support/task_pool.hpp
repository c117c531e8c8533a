#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pebblewick {

// Worker threads that take queued tasks in FIFO order. Threads start only when work finds no
// idle thread, up to `max_threads`; after that tasks queue. A task that throws is reported on
// standard error and does not take its thread down.
class TaskPool {
  public:
    TaskPool(std::string name, std::size_t max_threads);
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;
    // Runs what is queued, then joins. The process itself never gets here: it ends with _exit.
    ~TaskPool();

    void spawn(std::function<void()> task);

  private:
    void work();

    std::string m_name;
    std::size_t m_max_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

} // namespace pebblewick
