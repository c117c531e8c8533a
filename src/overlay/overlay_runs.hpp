#pragma once

#include "overlay/overlay.hpp"
#include "support/result.hpp"

namespace pebblewick::overlay {

// The two bodies of a worker run, on the blocking pool under `toggle_lock`. Each ends by
// writing the overlay status; its error goes to report_overlay_failure.
[[nodiscard]] Result<void> show_overlay(Overlay& overlay);
[[nodiscard]] Result<void> hide_overlay(Overlay& overlay);

} // namespace pebblewick::overlay
