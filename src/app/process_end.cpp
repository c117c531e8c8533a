/*
 * Ends the process with _exit after a bounded wait for file replacements and a flush of the C
 * streams, skipping static destructors.
 */
#include "app/process_end.hpp"

#include "support/atomic_file.hpp"

#include <cstdio>
#include <unistd.h>

namespace pebblewick {

void end_process(int code) {
    static_cast<void>(wait_for_file_replacements(file_write_limit));
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

} // namespace pebblewick
