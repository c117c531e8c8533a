#pragma once

#include <string_view>

namespace pebblewick {

// Timed marks for the benchmarks: off unless the program was started with PEBBLEWICK_TRACE=1;
// then each mark is one line on standard error, "trace MS host MARK DETAIL", MS on the steady
// clock in milliseconds. Off, a mark costs the test of one flag.
[[nodiscard]] bool tracing();
void trace_mark(std::string_view mark, std::string_view detail = {});

// How far the wall clock is ahead of the steady clock, in milliseconds, taken once as tracing
// starts: other processes that can read only the wall clock bring their marks over with it.
[[nodiscard]] double trace_wall_clock_lead_ms();

} // namespace pebblewick
