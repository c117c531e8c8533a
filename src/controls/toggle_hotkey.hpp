#pragma once

#include "platform/application.hpp"
#include "platform/clock.hpp"
#include "platform/global_hotkey.hpp"
#include "support/result.hpp"

#include <functional>
#include <string_view>

namespace pebblewick::controls {

// The desktop services behind the toggle shortcut.
struct ToggleHotkey {
    platform::Application& app;
    platform::Clock& clock;
    platform::GlobalHotkey& hotkey;
};

// Makes the toggle text the global hotkey of the main window, in place of the one before, on the
// main thread, waiting at most 5 s. Fails with "INVALID_SHORTCUT" (the text does not parse),
// "MAIN_UNAVAILABLE" (no main window, or the main thread did not answer in time) or
// "SHORTCUT_IN_USE" (the desktop refused the combination: nothing is registered then).
[[nodiscard]] Result<void> register_toggle_shortcut(ToggleHotkey& toggle_hotkey, std::string_view toggle);

// Withdraws the hotkey, on the main thread; waits at most 5 s and reports nothing.
void withdraw_toggle_shortcut(ToggleHotkey& toggle_hotkey);

// Main thread, once, when the main window exists: delivers the hotkey's presses to `on_press`
// until that window is destroyed, which also withdraws the hotkey.
[[nodiscard]] Result<void> install_hotkey_watch(ToggleHotkey& toggle_hotkey, platform::Window& main_window,
                                                std::function<void()> on_press);

} // namespace pebblewick::controls
