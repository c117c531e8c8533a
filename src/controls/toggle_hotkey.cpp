/*
 * Connects the toggle shortcut text to the platform's global hotkey. register_toggle_shortcut
 * parses the text and finds the main window. It then runs the grab on the main thread and waits,
 * mapping each failure to a bridge error code. withdraw_toggle_shortcut releases the hotkey the
 * same way and discards the outcome. install_hotkey_watch hands the press callback straight to the
 * hotkey.
 */
#include "controls/toggle_hotkey.hpp"

#include "bridge/error_codes.hpp"
#include "controls/toggle_shortcut.hpp"
#include "platform/run_on_main_and_wait.hpp"

#include <memory>
#include <string>

namespace pebblewick::controls {
namespace {

// Wraps a bridge error code's text in a plain Error, so the Result's message is the code itself.
Error code_error(ErrorCode code) {
    return error(std::string(code.text()));
}

} // namespace

Result<void> register_toggle_shortcut(ToggleHotkey& toggle_hotkey, std::string_view toggle) {
    const auto shortcut = parse_toggle_shortcut(toggle);
    if (!shortcut) {
        return code_error(error_codes::invalid_shortcut);
    }
    auto main_window = toggle_hotkey.app.window("main");
    if (!main_window) {
        return code_error(error_codes::main_unavailable);
    }
    const platform::HotkeyChord chord{.modifiers = shortcut->modifiers, .virtual_key = shortcut->virtual_key};
    auto& hotkey = toggle_hotkey.hotkey;
    // Capturing the hotkey by reference holds only because this call waits. The grab's success
    // comes back as a bool, so a refused combination can be told apart from a main thread that
    // never ran the task.
    const auto grabbed = platform::run_on_main_and_wait<bool>(
        toggle_hotkey.app.main_thread(), toggle_hotkey.clock,
        [&hotkey, main_window, chord]() -> Result<bool> { return hotkey.grab(*main_window, chord).ok(); });
    if (!grabbed.ok()) {
        return code_error(error_codes::main_unavailable);
    }
    if (!grabbed.value()) {
        return code_error(error_codes::shortcut_in_use);
    }
    return {};
}

void withdraw_toggle_shortcut(ToggleHotkey& toggle_hotkey) {
    auto& hotkey = toggle_hotkey.hotkey;
    // The wait's result is discarded, so a release that times out or fails goes unreported.
    static_cast<void>(platform::run_on_main_and_wait<void>(toggle_hotkey.app.main_thread(),
                                                           toggle_hotkey.clock, [&hotkey]() -> Result<void> {
                                                               hotkey.release();
                                                               return {};
                                                           }));
}

Result<void> install_hotkey_watch(ToggleHotkey& toggle_hotkey, platform::Window& main_window,
                                  std::function<void()> on_press) {
    return toggle_hotkey.hotkey.watch(main_window, std::move(on_press));
}

} // namespace pebblewick::controls
