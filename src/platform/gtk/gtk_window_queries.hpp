#pragma once

#include "local_game/window_queries.hpp"
#include "platform/application.hpp"
#include "platform/clock.hpp"

namespace pebblewick::gtk {

// What the desktop says about one of our windows. Any thread: off the main thread each question
// is asked there and waited for (at most 5 s); the main thread itself never waits.
class GtkWindowQueries final : public local_game::WindowQueries {
  public:
    GtkWindowQueries(platform::Application& app, platform::Clock& clock) : m_app(app), m_clock(clock) {}

    [[nodiscard]] std::shared_ptr<platform::Window> window(std::string_view label) override;
    // The window is the active window of the desktop and not iconified.
    [[nodiscard]] Result<bool> is_foreground(const platform::Window& window) override;
    // The window is shown and mapped.
    [[nodiscard]] Result<bool> is_visible(const platform::Window& window) override;

  private:
    platform::Application& m_app;
    platform::Clock& m_clock;
};

} // namespace pebblewick::gtk
