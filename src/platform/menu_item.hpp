#pragma once

#include "support/result.hpp"

#include <string>

namespace pebblewick::platform {

// A tray menu item whose text and enabled state change at run time. Callable from any thread.
class MenuItem {
  public:
    virtual ~MenuItem() = default;
    [[nodiscard]] virtual Result<void> set_text(std::string text) = 0;
    // A disabled item is greyed out and its clicks reach no handler.
    [[nodiscard]] virtual Result<void> set_enabled(bool enabled) = 0;
};

// A tray check item. Setting the mark from the program never fires the item's own handler.
class CheckMenuItem {
  public:
    virtual ~CheckMenuItem() = default;
    [[nodiscard]] virtual Result<void> set_checked(bool checked) = 0;
};

} // namespace pebblewick::platform
