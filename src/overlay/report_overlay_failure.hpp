#pragma once

#include "overlay/overlay.hpp"
#include "support/result.hpp"

namespace pebblewick::overlay {

// Stops the overlay after a failed run or toggle and takes its window off the screen; does
// nothing with a success or while exiting. A window that can be neither hidden nor destroyed
// ends the process at once. Blocking pool, under `toggle_lock`.
void report_overlay_failure(Overlay& overlay, const Result<void>& outcome);

} // namespace pebblewick::overlay
