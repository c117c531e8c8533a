#pragma once

#include "platform/foreground_windows.hpp"
#include "platform/main_thread.hpp"
#include "platform/steady_clock.hpp"

namespace pebblewick::gtk {

// Activates windows through the window manager (_NET_ACTIVE_WINDOW), on GDK's own X connection
// on the main thread, where its error trap catches a window that has just gone.
class X11ForegroundWindows final : public platform::ForegroundWindows {
  public:
    explicit X11ForegroundWindows(platform::MainThread& main_thread) : m_main_thread(main_thread) {}

    [[nodiscard]] Result<void> activate_if_shown(std::uint64_t handle) override;

  private:
    platform::MainThread& m_main_thread;
    platform::SteadyClock m_clock;
};

} // namespace pebblewick::gtk
