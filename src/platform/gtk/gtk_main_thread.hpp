#pragma once

#include "platform/main_thread.hpp"

#include <deque>
#include <mutex>
#include <thread>

namespace pebblewick::gtk {

// The GLib default main context's thread: the one that builds this object and runs the loop.
// One idle source drains a FIFO queue, so work posted from one thread runs in order.
class GtkMainThread final : public platform::MainThread {
  public:
    GtkMainThread() = default;
    GtkMainThread(const GtkMainThread&) = delete;
    GtkMainThread& operator=(const GtkMainThread&) = delete;
    ~GtkMainThread() override;

    void post(std::function<void()> work) override;
    [[nodiscard]] bool is_current() const override;
    // Runs `work` at once when called on the main thread while nothing posted before it waits;
    // otherwise posts it. A page's event or answer then goes out without waiting for the loop's
    // next turn, and still never overtakes what was posted before it.
    void run_or_post(std::function<void()> work);

  private:
    static int drain(void* self);

    const std::thread::id m_owner = std::this_thread::get_id();
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
    unsigned m_source = 0;
    // The rest of the batch being drained; only the main thread touches it.
    std::deque<std::function<void()>> m_draining;
};

} // namespace pebblewick::gtk
