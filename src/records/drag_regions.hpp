#pragma once

#include "records/drag_region.hpp"
#include "records/managed_state.hpp"
#include "support/guarded.hpp"

#include <atomic>
#include <vector>

namespace pebblewick::drag {

// Where the overlay page's draggable characters are, for the drag hook. The list is only ever
// replaced whole or emptied, so the hook never sees half of an update.
struct DragRegions {
    Guarded<std::vector<DragRegion>> regions;
    // True while the drag thread's mouse hook is installed.
    std::atomic<bool> available{false};
};

// Stops every drag from starting; a drag under way is cancelled by the hook at its next mouse
// event. A poisoned list is left as it is. Never fails; callable from any thread.
void clear_drag_regions(DragRegions& regions);
// The same on the registered record; nothing to do before it is registered.
void clear_drag_regions(const ManagedState& state);

} // namespace pebblewick::drag
