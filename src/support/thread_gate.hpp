#pragma once

#include "support/result.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace pebblewick {

// Starts a detached thread that runs the body; fails when none can be started.
using SpawnThread = std::function<Result<void>(std::function<void()> body)>;

// Lets detached threads work on parts that their owner will let go of. Once the owner has closed
// the gate, a thread that was started but has not run yet does nothing at all instead of reaching
// freed parts. Threads hold the gate through a shared pointer, so the gate outlives the parts.
class ThreadGate {
  public:
    // Starts `body` through `spawn` as a thread of the gate: it runs only if the gate is still
    // open when the thread gets to it.
    [[nodiscard]] static Result<void> start(const std::shared_ptr<ThreadGate>& gate, const SpawnThread& spawn,
                                            std::function<void()> body);
    // Waits until every thread started so far is done, at most `deadline`; true when all are.
    [[nodiscard]] bool wait_until_done(std::chrono::milliseconds deadline);
    // Shuts the gate to every thread that has not begun its body yet, then waits until none is in
    // its body or the deadline has passed; true when none is.
    [[nodiscard]] bool close(std::chrono::milliseconds deadline);

  private:
    void admit();
    void withdraw();
    [[nodiscard]] bool enter();
    void leave();
    void finish_one();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    int m_inside = 0;
    int m_unfinished = 0;
};

} // namespace pebblewick
