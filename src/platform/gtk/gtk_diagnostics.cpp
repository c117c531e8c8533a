#include "platform/gtk/gtk_diagnostics.hpp"

#include <unistd.h>

namespace pebblewick::gtk {

void StderrDiagnostics::write_line(std::string line) {
    // One write per line: stdio buffering could split a line between threads.
    line += '\n';
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written <= 0) {
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace pebblewick::gtk
