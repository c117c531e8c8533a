#pragma once

#include "overlay/overlay.hpp"
#include "support/result.hpp"

namespace pebblewick::overlay {

// The hiding body of a worker run, on the blocking pool under `toggle_lock`: ends play, chat
// and drags, takes the window off the screen and writes the overlay status; its error goes to
// report_overlay_failure.
[[nodiscard]] Result<void> hide_overlay(Overlay& overlay);

} // namespace pebblewick::overlay
