#pragma once

#include "support/guarded.hpp"

#include <atomic>
#include <cstdint>
#include <optional>

namespace pebblewick::chat {

// The chat editor's shared state; it starts closed.
struct ChatState {
    Guarded<std::optional<std::uint64_t>> previous_foreground;
    std::atomic<bool> requested{false};
    std::atomic<bool> is_open{false};
};

} // namespace pebblewick::chat
