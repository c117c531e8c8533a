#pragma once

#include "overlay/overlay.hpp"
#include "support/result.hpp"

namespace pebblewick::overlay {

// The showing body of a worker run, on the blocking pool under `toggle_lock`: builds the window
// when needed, places it over the primary monitor and shows it without activation, then writes
// the overlay status; its error goes to report_overlay_failure.
[[nodiscard]] Result<void> show_overlay(Overlay& overlay);

} // namespace pebblewick::overlay
