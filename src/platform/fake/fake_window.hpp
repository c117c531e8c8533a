#pragma once

#include "platform/fake/fake_log.hpp"
#include "platform/window.hpp"
#include "platform/window_entry.hpp"

#include <functional>
#include <memory>

namespace pebblewick::fake {

// Records "window <label> <operation>"; an operation fails with "<label> <operation> failed"
// when that entry is set to fail, and every operation fails once the window is destroyed.
class FakeWindow final : public platform::Window, public std::enable_shared_from_this<FakeWindow> {
  public:
    FakeWindow(FakeLog& log, platform::WindowEntry entry, std::function<void(FakeWindow&)> on_destroy);

    [[nodiscard]] const std::string& label() const override { return m_entry.label; }
    [[nodiscard]] Result<void> show() override;
    [[nodiscard]] Result<void> hide() override;
    [[nodiscard]] Result<void> unminimize() override;
    [[nodiscard]] Result<void> set_focus() override;
    [[nodiscard]] Result<void> set_position(platform::PhysicalPosition position) override;
    // Records the request only: the fake delivers no events, so no handler can cancel it.
    [[nodiscard]] Result<void> close() override;
    [[nodiscard]] Result<void> destroy() override;

    [[nodiscard]] const platform::WindowEntry& entry() const { return m_entry; }
    [[nodiscard]] bool visible() const { return m_visible; }
    [[nodiscard]] bool minimized() const { return m_minimized; }
    [[nodiscard]] bool destroyed() const { return m_destroyed; }
    void minimize() { m_minimized = true; }

  private:
    Result<void> act(const std::string& operation);

    FakeLog& m_log;
    platform::WindowEntry m_entry;
    std::function<void(FakeWindow&)> m_on_destroy;
    bool m_visible;
    bool m_minimized = false;
    bool m_destroyed = false;
};

} // namespace pebblewick::fake
