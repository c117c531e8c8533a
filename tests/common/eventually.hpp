#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace pebblewick::testing {

// Waits for `condition`, which another thread or process makes true, for at most `limit`.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::steady_clock::duration limit = std::chrono::seconds(2)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace pebblewick::testing
