#pragma once

#include "platform/window.hpp"
#include "support/guarded.hpp"
#include "support/result.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// Stand-ins for the records and calls of the modules not built yet (controls and hotkey, chat,
// the drag hook thread). Each record holds its owner's start values; each call leaves them so.
namespace pebblewick::stand_in {

enum class ShortcutStatus : std::uint8_t { loading, registered, unavailable };

struct ControlState {
    Guarded<std::array<std::string, 7>> settings{std::array<std::string, 7>{
        "ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX", "Ctrl+Shift+KeyG"}};
    std::mutex apply_lock;
    std::atomic<ShortcutStatus> status{ShortcutStatus::loading};
};

struct ChatState {
    Guarded<std::optional<std::uint64_t>> previous_foreground;
    std::atomic<bool> requested{false};
    std::atomic<bool> is_open{false};
};

// No drag hook thread: the mouse hook is never installed, so DragRegions' `available` stays
// false and there is no thread to stop.
[[nodiscard]] Result<void> spawn_drag_thread();
void stop_drag_thread();
// No toggle hotkey: the shortcut status stays "loading".
[[nodiscard]] Result<void> install_hotkey_subclass(platform::Window& main_window);
// No controls file is read: the default bindings stay.
void spawn_controls_load();
// The chat editor never opens, so no chat window has events to act on.
void handle_chat_window_event(platform::Window& window, platform::WindowEvent& event);

} // namespace pebblewick::stand_in
