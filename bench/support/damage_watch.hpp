#pragma once

// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pebblewick::bench {

// Notes the time of every damage of one window, on an X connection and a thread of its own, so a
// damage is timed when the server reports it, whatever the caller is busy with.
class DamageWatch {
  public:
    using Clock = std::chrono::steady_clock;

    explicit DamageWatch(Window window) : m_window(window) {}
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;
    ~DamageWatch();

    // False without a display or without the damage extension.
    [[nodiscard]] bool start();
    // The first damage after `time`, if one came.
    [[nodiscard]] std::optional<Clock::time_point> first_after(Clock::time_point time);
    [[nodiscard]] std::vector<Clock::time_point> times();

  private:
    struct DisplayCloser {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };

    void run();

    Window m_window;
    std::unique_ptr<Display, DisplayCloser> m_display;
    int m_event_base = 0;
    Damage m_damage = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_times;
};

} // namespace pebblewick::bench
