#pragma once

namespace pebblewick::gtk {

// Whether the machine has a GPU render node. Without one, WebKit composites in software.
[[nodiscard]] bool gpu_render_node_present();

// Whether the web views should paint with the CPU: only when the user has not chosen (the
// variable is unset) and the machine has no GPU render node. With software GL, WebKit's GPU
// painting costs memory and CPU for nothing.
[[nodiscard]] bool cpu_painting_wanted(const char* user_choice, bool has_render_node);

// What the process needs before GTK, WebKit or any thread starts: the web views' painting
// choice, Xlib's thread support and the X11 backend. Call it first thing, once.
void prepare_desktop_process();

} // namespace pebblewick::gtk
