#pragma once

#include "main/error_code.hpp"

#include <string_view>

namespace pebblewick {

enum class Window { main, overlay, chat };

[[nodiscard]] constexpr std::string_view label_of(Window window) {
    switch (window) {
    case Window::main:
        return "main";
    case Window::overlay:
        return "overlay";
    case Window::chat:
        return "chat";
    }
    return {};
}

// The code a command answers when a window other than its own calls it.
[[nodiscard]] ErrorCode only_code(Window window);

} // namespace pebblewick
