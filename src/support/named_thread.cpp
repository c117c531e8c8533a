/*
 * Starts a detached thread that names itself and then runs the body. A thread that cannot be
 * started throws std::system_error, which is returned as an Error.
 */
#include "support/named_thread.hpp"

#include <pthread.h>
#include <system_error>
#include <thread>

namespace pebblewick {

Result<void> spawn_named_thread(const char* name, std::function<void()> body) {
    try {
        std::thread([name, body = std::move(body)] {
            pthread_setname_np(pthread_self(), name);
            body();
        }).detach();
        return {};
    } catch (const std::system_error& failure) {
        return error(failure.what());
    }
}

} // namespace pebblewick
