#pragma once

#include "platform/clipboard.hpp"

namespace pebblewick::gtk {

// The CLIPBOARD selection of the display, through GtkClipboard.
class GtkTextClipboard final : public platform::Clipboard {
  public:
    [[nodiscard]] Result<void> copy_text(platform::Window& owner, const std::string& text) override;
};

} // namespace pebblewick::gtk
