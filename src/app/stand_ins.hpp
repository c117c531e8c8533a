#pragma once

#include "support/result.hpp"

// Stand-ins for the calls of the parts not built yet (the drag hook thread).
namespace pebblewick::stand_in {

// No drag hook thread: the mouse hook is never installed, so DragRegions' `available` stays
// false and there is no thread to stop.
[[nodiscard]] Result<void> spawn_drag_thread_without_hook();
void stop_absent_drag_thread();

} // namespace pebblewick::stand_in
