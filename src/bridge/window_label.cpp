/*
 * Maps each window to the code its window-only commands answer; a value outside the enum falls
 * back to main's code.
 */
#include "bridge/window_label.hpp"

#include "bridge/error_codes.hpp"

namespace pebblewick {

ErrorCode only_code(WindowLabel window) {
    switch (window) {
    case WindowLabel::main:
        return error_codes::main_only;
    case WindowLabel::overlay:
        return error_codes::overlay_only;
    case WindowLabel::chat:
        return error_codes::chat_only;
    }
    return error_codes::main_only;
}

} // namespace pebblewick
