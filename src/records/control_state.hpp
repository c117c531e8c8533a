#pragma once

#include "support/guarded.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace pebblewick::controls {

enum class ShortcutStatus : std::uint8_t { loading, registered, unavailable };

// The key bindings of play and the toggle shortcut, with the state of the shortcut's
// registration. It starts with the default bindings until the controls file is read.
struct ControlState {
    Guarded<std::array<std::string, 7>> settings{std::array<std::string, 7>{
        "ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX", "Ctrl+Shift+KeyG"}};
    std::mutex apply_lock;
    std::atomic<ShortcutStatus> status{ShortcutStatus::loading};
};

} // namespace pebblewick::controls
