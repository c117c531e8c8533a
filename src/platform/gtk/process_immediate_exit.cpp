/*
 * Flushes standard error, then ends the process with _exit, so no exit handlers or destructors
 * run.
 */
#include "platform/gtk/process_immediate_exit.hpp"

#include <cstdio>
#include <unistd.h>

namespace pebblewick::gtk {

void ProcessImmediateExit::exit_now(int code) {
    std::fflush(stderr);
    _exit(code);
}

} // namespace pebblewick::gtk
