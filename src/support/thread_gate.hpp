#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pebblewick {

// Lets detached threads work on parts that their owner will let go of. A thread works on them
// only between `enter` and `leave`; once the owner has closed the gate, a thread that was started
// but has not run yet does nothing at all instead of reaching freed parts. Threads hold the gate
// through a shared pointer, so the gate outlives the parts.
class ThreadGate {
  public:
    // Counts a thread about to be started: it will `enter`, or `withdraw` when it could not start.
    void admit();
    void withdraw();
    // False once the gate is closed: the thread must not touch the parts and is done.
    [[nodiscard]] bool enter();
    void leave();
    // Waits until every admitted thread is done, at most `deadline`; true when all are.
    [[nodiscard]] bool wait_until_done(std::chrono::milliseconds deadline);
    // Shuts the gate to every thread that has not entered yet, then waits until none is inside
    // or the deadline has passed; true when none is inside.
    [[nodiscard]] bool close(std::chrono::milliseconds deadline);

  private:
    void finish_one();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    int m_inside = 0;
    int m_unfinished = 0;
};

} // namespace pebblewick
