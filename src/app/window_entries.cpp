/*
 * Describes the three windows the program can open. The main window is created visible at start;
 * the overlay and chat windows are created later, hidden, frameless, always on top and kept off
 * the taskbar. The lookups rebuild the list each time and copy out the entry with the matching
 * label.
 */
#include "app/window_entries.hpp"

#include <string_view>

namespace pebblewick {

std::vector<platform::WindowEntry> window_entries() {
    platform::WindowEntry main_window{
        .label = "main",
        .page = "index.html",
        .title = "Pebblewick",
        .inner_size = {800, 600},
        .min_size = platform::LogicalSize{700, 560},
        .create_at_start = true,
        .visible = true,
        .decorations = true,
        .transparent = false,
        .always_on_top = false,
        .skip_taskbar = false,
        .focus_on_creation = true,
        .focusable = true,
        .resizable = true,
        .shadow = true,
        .drag_and_drop = true,
    };
    // Unlike chat, the overlay is transparent, can never take focus and has no shadow.
    platform::WindowEntry overlay{
        .label = "overlay",
        .page = "overlay.html",
        .title = "Pebblewick Overlay",
        .inner_size = {800, 600},
        .min_size = std::nullopt,
        .create_at_start = false,
        .visible = false,
        .decorations = false,
        .transparent = true,
        .always_on_top = true,
        .skip_taskbar = true,
        .focus_on_creation = false,
        .focusable = false,
        .resizable = false,
        .shadow = false,
        .drag_and_drop = false,
    };
    // A small 330 by 110 window with no minimum size; it can take focus, unlike the overlay.
    platform::WindowEntry chat{
        .label = "chat",
        .page = "chat.html",
        .title = "Pebblewick Chat",
        .inner_size = {330, 110},
        .min_size = std::nullopt,
        .create_at_start = false,
        .visible = false,
        .decorations = false,
        .transparent = false,
        .always_on_top = true,
        .skip_taskbar = true,
        .focus_on_creation = false,
        .focusable = true,
        .resizable = false,
        .shadow = true,
        .drag_and_drop = false,
    };
    return {main_window, overlay, chat};
}

namespace {

// Builds the full list on every call and returns a copy of the first match; the result is nullopt
// only for a label other than main, overlay and chat.
std::optional<platform::WindowEntry> entry_labelled(std::string_view label) {
    for (auto& entry : window_entries()) {
        if (entry.label == label) {
            return entry;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<platform::WindowEntry> overlay_window_entry() {
    return entry_labelled("overlay");
}

std::optional<platform::WindowEntry> chat_window_entry() {
    return entry_labelled("chat");
}

} // namespace pebblewick
