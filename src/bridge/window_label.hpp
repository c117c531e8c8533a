#pragma once

#include "bridge/error_codes.hpp"

#include <string_view>

namespace pebblewick {

// The three windows a page can live in, by the label the bridge knows a caller by.
enum class WindowLabel { main, overlay, chat };

[[nodiscard]] constexpr std::string_view label_of(WindowLabel window) {
    switch (window) {
    case WindowLabel::main:
        return "main";
    case WindowLabel::overlay:
        return "overlay";
    case WindowLabel::chat:
        return "chat";
    }
    return {};
}

// The code a command answers when a window other than its own calls it.
[[nodiscard]] ErrorCode only_code(WindowLabel window);

} // namespace pebblewick
