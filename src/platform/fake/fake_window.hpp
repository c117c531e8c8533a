#pragma once

#include "platform/fake/fake_desktop.hpp"
#include "platform/fake/fake_log.hpp"
#include "platform/window.hpp"
#include "platform/window_entry.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

namespace pebblewick::fake {

// Records "window <label> <operation>"; an operation fails with "<label> <operation> failed"
// when that entry is set to fail, and every operation fails once the window is destroyed.
// The desktop's questions record nothing and fail when "window <label> <question>" is set to
// fail; the geometry reads record "geometry <label> <read>" and fail the same way.
class FakeWindow final : public platform::Window, public std::enable_shared_from_this<FakeWindow> {
  public:
    FakeWindow(FakeLog& log, const FakeDesktop& desktop, platform::WindowEntry entry,
               std::function<void(FakeWindow&)> on_destroy);

    [[nodiscard]] const std::string& label() const override { return m_entry.label; }
    [[nodiscard]] Result<void> show() override;
    [[nodiscard]] Result<void> hide() override;
    [[nodiscard]] Result<void> unminimize() override;
    [[nodiscard]] Result<void> set_focus() override;
    [[nodiscard]] Result<void> set_position(platform::PhysicalPosition position) override;
    // Records the request only: the fake delivers no events, so no handler can cancel it.
    [[nodiscard]] Result<void> close() override;
    [[nodiscard]] Result<void> destroy() override;
    [[nodiscard]] Result<bool> is_foreground() const override;
    [[nodiscard]] Result<bool> is_visible() const override;
    [[nodiscard]] Result<double> scale_factor() const override;
    [[nodiscard]] Result<platform::PhysicalPosition> outer_position() const override;
    [[nodiscard]] Result<platform::PhysicalSize> inner_size() const override;

    // What the geometry reads answer.
    double scale = 1.0;
    platform::PhysicalPosition outer{0, 0};
    platform::PhysicalSize inner{1920, 1080};

    [[nodiscard]] const platform::WindowEntry& entry() const { return m_entry; }
    [[nodiscard]] bool visible() const { return m_visible; }
    [[nodiscard]] bool minimized() const { return m_minimized; }
    [[nodiscard]] bool destroyed() const { return m_destroyed; }
    // Changes of the desktop that the program did not ask for; nothing is recorded.
    void minimize() { m_minimized = true; }
    void set_shown_by_desktop(bool shown) { m_visible = shown; }

  private:
    Result<void> act(const std::string& operation);
    [[nodiscard]] Result<void> ask(std::string_view question) const;
    [[nodiscard]] Result<void> read_geometry(std::string_view read) const;

    FakeLog& m_log;
    const FakeDesktop& m_desktop;
    platform::WindowEntry m_entry;
    std::function<void(FakeWindow&)> m_on_destroy;
    std::atomic<bool> m_visible;
    std::atomic<bool> m_minimized{false};
    std::atomic<bool> m_destroyed{false};
};

} // namespace pebblewick::fake
