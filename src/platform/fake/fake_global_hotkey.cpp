/*
 * Simulates one global hotkey tied to a fake window held by weak pointer, so the grab and the
 * callback lapse once that window is destroyed or freed. watch must come before grab, and press
 * calls back only for the grabbed chord.
 */
#include "platform/fake/fake_global_hotkey.hpp"

#include <string>

namespace pebblewick::fake {

std::shared_ptr<FakeWindow> FakeGlobalHotkey::watched() const {
    auto window = m_window.lock();
    return window && !window->destroyed() ? window : nullptr;
}

Result<void> FakeGlobalHotkey::watch(platform::Window& window, std::function<void()> on_press) {
    // Only FakeWindow instances can be watched; any other Window fails here.
    auto* fake = dynamic_cast<FakeWindow*>(&window);
    if (fake == nullptr || fake->destroyed()) {
        return error(window.label() + " has no native window");
    }
    std::string entry = "hotkey watch " + window.label();
    if (m_log.should_fail(entry)) {
        return error("hotkey watch failed");
    }
    // A destroyed or freed earlier window does not block a new watch.
    if (watched()) {
        return error("a window is already watched for the hotkey");
    }
    m_log.record(std::move(entry));
    m_window = fake->weak_from_this();
    m_on_press = std::move(on_press);
    m_grabbed.reset();
    return {};
}

Result<void> FakeGlobalHotkey::grab(platform::Window& window, platform::HotkeyChord chord) {
    ++m_grab_calls;
    // Reset first so every failing path below leaves nothing grabbed.
    m_grabbed.reset();
    const auto window_watched = watched();
    if (window_watched.get() != &window) {
        return error(window.label() + " is not watched for the hotkey");
    }
    if (m_held_elsewhere.contains(key(chord))) {
        return error("the key combination is grabbed by another client");
    }
    m_grabbed = chord;
    return {};
}

void FakeGlobalHotkey::press(platform::HotkeyChord chord) {
    const bool repeat = m_held;
    m_held = true;
    if (repeat || grabbed() != chord) {
        return;
    }
    // Copied first so the callback can call watch and replace m_on_press without destroying the
    // function that is running.
    const auto on_press = m_on_press;
    on_press();
}

std::optional<platform::HotkeyChord> FakeGlobalHotkey::grabbed() const {
    return watched() ? m_grabbed : std::nullopt;
}

} // namespace pebblewick::fake
