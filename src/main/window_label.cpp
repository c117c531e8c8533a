/*
 * Maps each window to the error code for commands restricted to that window.
 */
#include "main/window_label.hpp"

#include "main/error_codes.hpp"

namespace pebblewick {

ErrorCode only_code(Window window) {
    switch (window) {
    case Window::main:
        return error_codes::main_only;
    case Window::overlay:
        return error_codes::overlay_only;
    case Window::chat:
        return error_codes::chat_only;
    }
    // Reached only for a value outside the three enumerators; it answers the main-only code.
    return error_codes::main_only;
}

} // namespace pebblewick
