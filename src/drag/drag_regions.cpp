#include "drag/drag_regions.hpp"

namespace pebblewick::drag {

// Empties the stored drag regions. It does nothing when the record is unregistered or its lock
// fails.
void clear_drag_regions(const ManagedState& state) {
    const auto record = state.find<DragRegions>();
    if (!record) {
        return;
    }
    auto list = record->regions.lock();
    if (!list.ok()) {
        return;
    }
    list.value()->clear();
}

} // namespace pebblewick::drag
