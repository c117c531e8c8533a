/*
 * Gives every keyboard capture thread the same operating-system name by passing
 * capture_thread_name to the named-thread helper.
 */
#include "keyboard/spawn_capture_thread.hpp"

#include "keyboard/keyboard.hpp"
#include "support/named_thread.hpp"

#include <utility>

namespace pebblewick::keyboard {

Result<void> spawn_capture_thread(std::function<void()> body) {
    return spawn_named_thread(capture_thread_name, std::move(body));
}

} // namespace pebblewick::keyboard
