#pragma once

#include "overlay/overlay.hpp"
#include "platform/window.hpp"
#include "support/result.hpp"

#include <memory>

namespace pebblewick::overlay {

// Main thread: gives the overlay window its desktop watch unless it already has one, so a
// window whose first install failed gets its watch on the next show instead of going unwatched.
[[nodiscard]] Result<void> ensure_display_watch(Overlay& overlay,
                                                const std::shared_ptr<platform::Window>& window);

} // namespace pebblewick::overlay
