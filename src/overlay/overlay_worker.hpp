#pragma once

#include "overlay/overlay.hpp"

namespace pebblewick::overlay {

enum class Visibility { shown, hidden };

// Asks for the overlay shown or hidden and starts one worker run. Any thread.
void request_overlay_visibility(Overlay& overlay, Visibility wanted);
// Starts one run of the worker on the blocking pool and returns at once.
void spawn_overlay_worker(Overlay& overlay);
// One worker run: carries out the wanted state as it is when the run gets `toggle_lock`.
void run_overlay_worker(Overlay& overlay);

} // namespace pebblewick::overlay
