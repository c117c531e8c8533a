#pragma once

#include <optional>
#include <string>

namespace pebblewick::platform {

struct LogicalSize {
    int width = 0;
    int height = 0;

    friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

// Everything a window is built from. The platform realises the flags as closely as the
// desktop allows; an entry with create_at_start is built when the event loop is ready.
struct WindowEntry {
    std::string label{};
    std::string page{};
    std::string title{};
    LogicalSize inner_size{};
    std::optional<LogicalSize> min_size{};
    bool create_at_start = false;
    bool visible = false;
    bool decorations = true;
    bool transparent = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool focus_on_creation = true;
    bool focusable = true;
    bool resizable = true;
    bool shadow = true;
    bool drag_and_drop = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool center = false;
    bool fullscreen = false;
    bool maximized = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;

    friend bool operator==(const WindowEntry&, const WindowEntry&) = default;
};

} // namespace pebblewick::platform
