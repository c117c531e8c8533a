/*
 * Both calls do nothing, and the spawn always reports success.
 */
#include "app/stand_ins.hpp"

namespace pebblewick::stand_in {

Result<void> spawn_drag_thread_without_hook() {
    return {};
}

void stop_absent_drag_thread() {}

} // namespace pebblewick::stand_in
