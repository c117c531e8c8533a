#pragma once

#include "platform/fake/fake_log.hpp"
#include "platform/main_thread.hpp"
#include "platform/overlay_surface.hpp"

#include <map>
#include <mutex>
#include <string>

namespace pebblewick::fake {

// The overlay's native side on the fake platform. Records "overlay <operation>" for each action
// and fails an action whose entry is set to fail; a destroyed window has no native window.
// A destroy request queues the window's destroy to the main thread, or, while destroys linger,
// only records it, so a test decides when the window leaves.
class FakeOverlaySurface final : public platform::OverlaySurface {
  public:
    FakeOverlaySurface(FakeLog& log, platform::MainThread& main_thread)
        : m_log(log), m_main_thread(main_thread) {}

    [[nodiscard]] Result<void> set_focusable(platform::Window& window, bool focusable) override;
    [[nodiscard]] Result<void> set_ignore_cursor_events(platform::Window& window, bool ignore) override;
    [[nodiscard]] Result<void> make_tool_window(platform::Window& window) override;
    [[nodiscard]] Result<bool> has_overlay_flags(platform::Window& window) override;
    [[nodiscard]] Result<bool> owns_focus(platform::Window& window) override;
    [[nodiscard]] Result<void> map_without_activation(platform::Window& window) override;
    [[nodiscard]] Result<void> unmap(platform::Window& window) override;
    [[nodiscard]] Result<bool> is_visible(platform::Window& window) override;
    [[nodiscard]] Result<void> move_resize(platform::Window& window, platform::PhysicalPosition position,
                                           platform::PhysicalSize size) override;
    [[nodiscard]] Result<void> request_destroy(platform::Window& window) override;

    // What the desktop does beyond what was asked.
    void set_flags_hold(bool hold) {
        lock_and([&] { m_flags_hold = hold; });
    }
    void set_focused(bool focused) {
        lock_and([&] { m_focused = focused; });
    }
    void set_takes_focus_when_mapped(bool takes) {
        lock_and([&] { m_takes_focus_when_mapped = takes; });
    }
    void set_stays_visible(bool stays) {
        lock_and([&] { m_stays_visible = stays; });
    }
    void set_destroys_linger(bool linger) {
        lock_and([&] { m_destroys_linger = linger; });
    }

    [[nodiscard]] bool mapped(const std::string& label) const;

  private:
    template <typename Change> void lock_and(Change change) {
        std::lock_guard lock(m_mutex);
        change();
    }
    [[nodiscard]] Result<void> act(platform::Window& window, const std::string& operation);

    FakeLog& m_log;
    platform::MainThread& m_main_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, bool, std::less<>> m_mapped;
    bool m_flags_hold = true;
    bool m_focused = false;
    bool m_takes_focus_when_mapped = false;
    bool m_stays_visible = false;
    bool m_destroys_linger = false;
};

} // namespace pebblewick::fake
