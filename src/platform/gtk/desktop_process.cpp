#include "platform/gtk/desktop_process.hpp"

#include <X11/Xlib.h>
#include <cstdlib>
#include <filesystem>
#include <gtk/gtk.h>
#include <string>

namespace pebblewick::gtk {
namespace {

constexpr const char* cpu_painting_variable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

} // namespace

bool gpu_render_node_present() {
    // Asked before any thread starts and again for every web engine; the answer cannot change.
    static const bool present = [] {
        std::error_code failure;
        for (std::filesystem::directory_iterator entry("/dev/dri", failure), end; !failure && entry != end;
             entry.increment(failure)) {
            if (entry->path().filename().string().starts_with("renderD")) {
                return true;
            }
        }
        return false;
    }();
    return present;
}

bool cpu_painting_wanted(const char* user_choice, bool has_render_node) {
    return user_choice == nullptr && !has_render_node;
}

void prepare_desktop_process() {
    if (cpu_painting_wanted(std::getenv(cpu_painting_variable), gpu_render_node_present())) {
        ::setenv(cpu_painting_variable, "1", 0);
    }
    // Hook threads open their own X connections; Xlib must be thread-aware before GTK starts.
    XInitThreads();
    gdk_set_allowed_backends("x11");
}

} // namespace pebblewick::gtk
