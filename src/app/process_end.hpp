#pragma once

#include <chrono>

namespace pebblewick {

// How long the end of the process waits for file replacements under way.
inline constexpr auto file_write_limit = std::chrono::seconds(1);

// Ends the process with `code` once the replacements under way are done (at most
// file_write_limit) and standard output and error are flushed. Worker threads may still run and
// reach the application, so no destructor runs under them.
[[noreturn]] void end_process(int code);

} // namespace pebblewick
