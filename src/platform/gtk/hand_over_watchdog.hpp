#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pebblewick::gtk {

// Runs `on_expiry` on its own thread unless cancelled within `limit`. GApplication waits
// without limit for a first instance that does not answer, so a second start needs its own.
class HandOverWatchdog {
  public:
    HandOverWatchdog(std::chrono::milliseconds limit, std::function<void()> on_expiry);
    HandOverWatchdog(const HandOverWatchdog&) = delete;
    HandOverWatchdog& operator=(const HandOverWatchdog&) = delete;
    ~HandOverWatchdog();

    void cancel();

  private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_cancelled = false;
    std::thread m_thread;
};

} // namespace pebblewick::gtk
