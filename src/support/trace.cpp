/*
 * Writes timestamped marks to standard error when PEBBLEWICK_TRACE is 1. The switch and the
 * wall-clock lead are read once, on first use, and kept for the life of the process.
 */
#include "support/trace.hpp"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace pebblewick {
namespace {

struct TraceSwitch {
    bool on = false;
    double wall_clock_lead_ms = 0;
};

double milliseconds_on(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

TraceSwitch read_switch() {
    const char* value = std::getenv("PEBBLEWICK_TRACE");
    if (value == nullptr || std::string_view(value) != "1") {
        return {};
    }
    // The lead turns a steady-clock stamp into wall-clock time. With the real-time clock at 9000
    // ms and the steady clock at 2000, the lead is 7000, so a mark at 2500 lies at 9500.
    return {.on = true,
            .wall_clock_lead_ms = milliseconds_on(CLOCK_REALTIME) - milliseconds_on(CLOCK_MONOTONIC)};
}

const TraceSwitch& trace_switch() {
    static const TraceSwitch state = read_switch();
    return state;
}

// GTK sets the user's locale, whose decimal separator printf would follow; the readers want a point.
void append_milliseconds(std::string& line, double milliseconds) {
    char text[32];
    // Fixed with three decimals, so 12.3456 becomes "12.346", always with a point.
    const auto written = std::to_chars(text, text + sizeof text, milliseconds, std::chars_format::fixed, 3);
    line.append(text, written.ptr);
}

} // namespace

bool tracing() {
    return trace_switch().on;
}

double trace_wall_clock_lead_ms() {
    return trace_switch().wall_clock_lead_ms;
}

void trace_mark(std::string_view mark, std::string_view detail) {
    if (!tracing()) {
        return;
    }
    // A line reads "trace 2500.000 host MARK DETAIL"; an empty detail and its space are left out.
    std::string line = "trace ";
    append_milliseconds(line, milliseconds_on(CLOCK_MONOTONIC));
    line.append(" host ").append(mark);
    if (!detail.empty()) {
        line.append(" ").append(detail);
    }
    line.append("\n");
    // One write per line, so lines of several threads and processes never mix.
    (void)!::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace pebblewick
