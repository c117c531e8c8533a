/*
 * Starts a detached thread under drag_thread_name through the shared named-thread helper.
 */
#include "drag/spawn_hook_thread.hpp"

#include "drag/drag_hook_thread.hpp"
#include "support/named_thread.hpp"

#include <utility>

namespace pebblewick::drag {

Result<void> spawn_hook_thread(std::function<void()> body) {
    return spawn_named_thread(drag_thread_name, std::move(body));
}

} // namespace pebblewick::drag
