#include "support/startup_trace.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pebblewick {

bool startup_tracing() {
    static const bool on = std::getenv("PEBBLEWICK_STARTUP_TRACE") != nullptr;
    return on;
}

void trace_startup(std::string_view step) {
    if (!startup_tracing()) {
        return;
    }
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::string line = "pebblewick-trace " + std::to_string(now.count()) + " host ";
    line.append(step);
    line.push_back('\n');
    // One write per line, so that the lines of several threads never interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace pebblewick
