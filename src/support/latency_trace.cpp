#include "support/latency_trace.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace pebblewick {
namespace {

double milliseconds_on(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One write per line, so lines of several threads and processes never mix.
void write_line(const std::string& line) {
    (void)!::write(STDERR_FILENO, line.data(), line.size());
}

bool read_switch() {
    const char* value = std::getenv("PEBBLEWICK_TRACE");
    const bool on = value != nullptr && std::string_view(value) == "1";
    if (on) {
        // The pages mark their times on the wall clock; this pair lets a reader bring them over.
        char clocks[96];
        std::snprintf(clocks, sizeof clocks, "trace-clocks %.3f %.3f\n", milliseconds_on(CLOCK_MONOTONIC),
                      milliseconds_on(CLOCK_REALTIME));
        write_line(clocks);
    }
    return on;
}

} // namespace

bool latency_tracing() {
    static const bool on = read_switch();
    return on;
}

void trace_latency(std::string_view mark, std::string_view detail) {
    if (!latency_tracing()) {
        return;
    }
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", milliseconds_on(CLOCK_MONOTONIC));
    std::string line = "trace ";
    line.append(time).append(" host ").append(mark);
    if (!detail.empty()) {
        line.append(" ").append(detail);
    }
    line.append("\n");
    write_line(line);
}

} // namespace pebblewick
