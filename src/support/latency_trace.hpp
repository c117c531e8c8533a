#pragma once

#include <string_view>

namespace pebblewick {

// Marks on the road from a key to the frame that shows it, read by bench/key-to-frame.mjs. Off
// unless the program was started with PEBBLEWICK_TRACE=1; then each mark is one line on standard
// error, "trace MS host MARK DETAIL", MS on the steady clock in milliseconds. Off, a mark costs the
// test of one flag.
[[nodiscard]] bool latency_tracing();
void trace_latency(std::string_view mark, std::string_view detail = {});

} // namespace pebblewick
