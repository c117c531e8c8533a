#include "keyboard/spawn_capture_thread.hpp"

#include "keyboard/keyboard.hpp"

#include <pthread.h>
#include <system_error>
#include <thread>

namespace pebblewick::keyboard {

Result<void> spawn_capture_thread(std::function<void()> body) {
    try {
        std::thread([body = std::move(body)] {
            pthread_setname_np(pthread_self(), capture_thread_name);
            body();
        }).detach();
        return {};
    } catch (const std::system_error& failure) {
        return error(failure.what());
    }
}

} // namespace pebblewick::keyboard
