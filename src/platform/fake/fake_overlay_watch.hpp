#pragma once

#include "platform/desktop_watch.hpp"
#include "platform/fake/fake_log.hpp"
#include "platform/fake/fake_window.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace pebblewick::fake {

// Records "watch install <label>"; fails when that entry is set to fail. A watch ends when its
// window is destroyed. A test reports a desktop change to a watched window with change().
class FakeDesktopWatch final : public platform::DesktopWatch {
  public:
    explicit FakeDesktopWatch(FakeLog& log) : m_log(log) {}

    [[nodiscard]] Result<void> install(platform::Window& window,
                                       std::function<void(platform::DesktopChange)> on_change) override;
    [[nodiscard]] bool is_installed(const platform::Window& window) const override;

    // Main thread: what the desktop does when a monitor, the work area or the power state
    // changes, or the compositing manager leaves.
    void change(const platform::Window& window,
                platform::DesktopChange change = platform::DesktopChange::layout);

  private:
    struct Watch {
        std::weak_ptr<FakeWindow> window;
        std::function<void(platform::DesktopChange)> on_change;
    };
    [[nodiscard]] const Watch* find(const platform::Window& window) const;

    FakeLog& m_log;
    std::vector<Watch> m_watches;
};

} // namespace pebblewick::fake
