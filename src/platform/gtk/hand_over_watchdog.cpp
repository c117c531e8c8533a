#include "platform/gtk/hand_over_watchdog.hpp"

namespace pebblewick::gtk {

HandOverWatchdog::HandOverWatchdog(std::chrono::milliseconds limit, std::function<void()> on_expiry)
    : m_thread([this, limit, on_expiry = std::move(on_expiry)] {
          std::unique_lock lock(m_mutex);
          if (!m_wake.wait_for(lock, limit, [this] { return m_cancelled; })) {
              on_expiry();
          }
      }) {}

HandOverWatchdog::~HandOverWatchdog() {
    cancel();
}

void HandOverWatchdog::cancel() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace pebblewick::gtk
