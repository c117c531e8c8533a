#pragma once

// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on
#include "common/eventually.hpp"
#include "keyboard/keyboard.hpp"
#include "platform/gtk/key_capture_x11.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pebblewick::gtk::testing_support {

// A plain X window of its own client that has the input focus and records the keys it receives.
class KeyProbe {
  public:
    KeyProbe();
    ~KeyProbe();
    KeyProbe(const KeyProbe&) = delete;
    KeyProbe& operator=(const KeyProbe&) = delete;

    // Reads events until a press of `keycode` arrived; false after two seconds.
    bool wait_for_press(KeyCode keycode);
    [[nodiscard]] int presses_of(KeyCode keycode) const;
    [[nodiscard]] int releases_of(KeyCode keycode) const;
    // A press with these modifier bits held.
    [[nodiscard]] bool pressed_with(KeyCode keycode, unsigned modifiers) const;
    // Takes the input focus back (a test's own grabs move it).
    void focus();

  private:
    Display* m_display;
    ::Window m_window;
    std::vector<XKeyEvent> m_keys;
};

// Whether some client holds a grab of the key: another client tries it with no modifiers and
// gives it back at once.
[[nodiscard]] bool key_grabbed(KeyCode keycode);

// Types on the desktop through XTest, as the keyboard would.
class Typist {
  public:
    Typist();
    ~Typist();
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

    [[nodiscard]] KeyCode keycode(unsigned long keysym) const;
    void down(unsigned long keysym);
    void up(unsigned long keysym);
    void tap(unsigned long keysym);
    // Both presses in one request batch: the server handles the second before any client could
    // answer the first.
    void down_together(unsigned long first, unsigned long second);
    // The server repeats a held key after `delay` every `interval`.
    void set_auto_repeat(std::chrono::milliseconds delay, std::chrono::milliseconds interval);

  private:
    Display* m_display;
};

// Records events and diagnostics of the capture, from any thread.
class RecordingSink final : public platform::EventSink, public platform::Diagnostics {
  public:
    [[nodiscard]] Result<void> emit(std::optional<std::string> label, std::string event,
                                    std::string payload_json) override;
    void write_line(std::string line) override;
    void record(std::string entry);
    [[nodiscard]] std::vector<std::string> entries() const;
    [[nodiscard]] int count(const std::string& entry) const;
    // Waits at most two seconds for `times` such entries.
    bool wait_for(const std::string& entry, int times = 1) const;

  private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

using pebblewick::testing::eventually;

// The keyboard capture on the real X server, with the relay's stop.
struct XKeyboardRig {
    XKeyboardRig();
    ~XKeyboardRig();
    XKeyboardRig(const XKeyboardRig&) = delete;
    XKeyboardRig& operator=(const XKeyboardRig&) = delete;

    // Starts a capture and plays on it, as the main page does on "local-play"; waits until the
    // keys of play are grabbed.
    void begin_play();
    void set_in_room();

    RecordingSink sink;
    X11KeyCapture capture;
    local_game::LocalSession session;
    chat::ChatState chat;
    network::NetworkState network;
    controls::ControlState controls;
    keyboard::KeyboardThreadState threads;
    keyboard::Keyboard keys;
};

inline std::string local_key(const std::string& name, bool down) {
    return "main local-key [\"" + name + "\"," + (down ? "true" : "false") + "]";
}

} // namespace pebblewick::gtk::testing_support
