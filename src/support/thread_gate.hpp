#pragma once

#include "support/result.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pebblewick {

// Starts a detached thread that runs the body; fails when none can be started.
using SpawnThread = std::function<Result<void>(std::function<void()> body)>;

// Lets detached threads work on parts that their owner will let go of. The owner stops its threads,
// closes the gate and lets the parts go only once the close has returned: a thread that was started
// but has not run yet then does nothing at all, and one at work is waited for however long it
// takes, since no deadline makes it safe to free what a running thread still uses. Threads hold the
// gate through a shared pointer, so the gate outlives the parts.
class ThreadGate {
  public:
    // The threads still in their bodies when a close has run out of patience.
    class Stragglers {
      public:
        // The names of those still in their bodies in the order they began, comma-separated:
        // "game-input, character-drag"; empty once none is.
        [[nodiscard]] std::string names() const;
        // Waits at most `deadline` more; true once none is left in its body.
        [[nodiscard]] bool wait_until_gone(std::chrono::milliseconds deadline);
        // How long the close waited for them before it gave up on its patience.
        [[nodiscard]] std::chrono::milliseconds patience() const { return m_patience; }

      private:
        friend class ThreadGate;
        Stragglers(ThreadGate& gate, std::chrono::milliseconds patience)
            : m_gate(gate), m_patience(patience) {}

        ThreadGate& m_gate;
        std::chrono::milliseconds m_patience;
    };
    using OnSlow = std::function<void(Stragglers&)>;

    // Starts `body` through `spawn` as the gate's thread `name`: it runs only if the gate is still
    // open when the thread gets to it.
    [[nodiscard]] static Result<void> start(const std::shared_ptr<ThreadGate>& gate, const SpawnThread& spawn,
                                            std::string name, std::function<void()> body);
    // Waits until every thread started so far is done, at most `deadline`; true when all are.
    [[nodiscard]] bool wait_until_done(std::chrono::milliseconds deadline);
    // Shuts the gate to every thread that has not begun its body yet, then waits until none is in
    // its body. If one still is after `patience`, `on_slow` runs once, and the wait then goes on
    // for as long as one is.
    void close(std::chrono::milliseconds patience, const OnSlow& on_slow);

  private:
    void admit();
    void withdraw();
    [[nodiscard]] bool enter(const std::string& name);
    void leave(const std::string& name);
    void finish_one();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    // The names of the threads in their bodies, one entry each.
    std::vector<std::string> m_inside;
    int m_unfinished = 0;
};

} // namespace pebblewick
