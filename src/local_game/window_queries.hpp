#pragma once

#include "platform/window.hpp"
#include "support/result.hpp"

#include <memory>
#include <string_view>

namespace pebblewick::local_game {

// What local play asks the desktop about its windows.
class WindowQueries {
  public:
    virtual ~WindowQueries() = default;

    // The live window with this label, or null.
    [[nodiscard]] virtual std::shared_ptr<platform::Window> window(std::string_view label) = 0;
    // The window is the foreground window and is not minimised; fails when its native handle
    // cannot be read.
    [[nodiscard]] virtual Result<bool> is_foreground(const platform::Window& window) = 0;
    // The desktop shows the window; fails when it cannot be asked.
    [[nodiscard]] virtual Result<bool> is_visible(const platform::Window& window) = 0;
};

} // namespace pebblewick::local_game
