/*
 * Empties the shared drag-region list under its lock; the state overload looks the record up and
 * forwards, and does nothing while it is unregistered.
 */
#include "records/drag_regions.hpp"

namespace pebblewick::drag {

void clear_drag_regions(const ManagedState& state) {
    if (const auto record = state.find<DragRegions>()) {
        clear_drag_regions(*record);
    }
}

void clear_drag_regions(DragRegions& record) {
    auto list = record.regions.lock();
    if (!list.ok()) {
        return;
    }
    list.value()->clear();
}

} // namespace pebblewick::drag
