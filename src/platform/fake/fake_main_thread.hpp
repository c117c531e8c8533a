#pragma once

#include "platform/main_thread.hpp"

#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

namespace pebblewick::fake {

// The main thread of a test is the thread that built this object. Posted work waits in a queue
// until the test runs it, so a test decides exactly when the "event loop" takes its next turn.
class FakeMainThread final : public platform::MainThread {
  public:
    void post(std::function<void()> work) override;
    [[nodiscard]] bool is_current() const override;

    // Runs the queued work, including work queued meanwhile; returns how many items ran.
    std::size_t run_pending();
    // Drops the queued work unrun, as a loop that has ended does.
    void discard_pending();
    [[nodiscard]] std::size_t pending() const;

  private:
    const std::thread::id m_owner = std::this_thread::get_id();
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
};

} // namespace pebblewick::fake
