#pragma once

#include "platform/window.hpp"
#include "support/result.hpp"

#include <string>

namespace pebblewick::platform {

// The desktop's clipboard. Main thread only.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Puts exactly `text` on the clipboard, owned by `owner`; pasting gives it back unchanged.
    [[nodiscard]] virtual Result<void> copy_text(Window& owner, const std::string& text) = 0;
};

} // namespace pebblewick::platform
