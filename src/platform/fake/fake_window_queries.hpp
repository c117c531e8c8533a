#pragma once

#include "local_game/window_queries.hpp"
#include "platform/fake/fake_application.hpp"

#include <mutex>
#include <string>

namespace pebblewick::fake {

// The desktop's answers about the fake application's windows: a window is visible while the fake
// shows it, and in front while it is the one named foreground and not minimised.
class FakeWindowQueries final : public local_game::WindowQueries {
  public:
    explicit FakeWindowQueries(FakeApplication& app) : m_app(app) {}

    [[nodiscard]] std::shared_ptr<platform::Window> window(std::string_view label) override {
        return m_app.window(label);
    }
    [[nodiscard]] Result<bool> is_foreground(const platform::Window& window) override {
        const auto live = live_window(window);
        if (!live) {
            return error("window " + window.label() + " has no native window");
        }
        std::lock_guard lock(m_mutex);
        return window.label() == m_foreground && !live->minimized();
    }
    [[nodiscard]] Result<bool> is_visible(const platform::Window& window) override {
        const auto live = live_window(window);
        if (!live) {
            return error("window " + window.label() + " has no native window");
        }
        return live->visible();
    }

    void set_foreground(std::string label) {
        std::lock_guard lock(m_mutex);
        m_foreground = std::move(label);
    }

  private:
    [[nodiscard]] std::shared_ptr<FakeWindow> live_window(const platform::Window& window) {
        auto live = m_app.fake_window(window.label());
        return live.get() == &window ? live : nullptr;
    }

    FakeApplication& m_app;
    std::mutex m_mutex;
    std::string m_foreground = "main";
};

} // namespace pebblewick::fake
