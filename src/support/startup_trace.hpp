#pragma once

#include <string_view>

namespace pebblewick {

// The start-up timeline that bench/startup.mjs prints. Only with PEBBLEWICK_STARTUP_TRACE set
// in the environment, each step writes one line "pebblewick-trace <wall-clock microseconds> host
// <step>" to standard error; the pages' own steps carry the same clock, so the benchmark can
// put both on one line of time. Without the variable a step costs one test of a flag.
[[nodiscard]] bool startup_tracing();
void trace_startup(std::string_view step);

} // namespace pebblewick
