#include "drag/spawn_hook_thread.hpp"

#include "drag/drag_hook_thread.hpp"

#include <pthread.h>
#include <system_error>
#include <thread>

namespace pebblewick::drag {

Result<void> spawn_hook_thread(std::function<void()> body) {
    try {
        std::thread([body = std::move(body)] {
            pthread_setname_np(pthread_self(), drag_thread_name);
            body();
        }).detach();
        return {};
    } catch (const std::system_error& failure) {
        return error(failure.what());
    }
}

} // namespace pebblewick::drag
