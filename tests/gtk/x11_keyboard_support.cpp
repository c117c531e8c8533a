/*
 * Drives the real X server for keyboard-capture tests. KeyProbe is a focused window on its own
 * connection that records the key events it reads, Typist injects key presses through XTest, and
 * key_grabbed asks from a fresh connection whether a key is already grabbed. RecordingSink
 * collects capture events and diagnostics as strings under a mutex, so tests can count and wait
 * for them from any thread. XKeyboardRig wires the sink and the state objects into one Keyboard,
 * and its begin_play starts the capture and blocks until Escape is grabbed. Each X helper opens
 * its own display connection and closes it in its destructor.
 */
#include "x11_keyboard_support.hpp"

#include "common/stuck_threads.hpp"
#include "keyboard/key_capture_control.hpp"
#include "keyboard/spawn_capture_thread.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

namespace pebblewick::gtk::testing_support {

KeyProbe::KeyProbe() : m_display(XOpenDisplay(nullptr)) {
    const ::Window root = DefaultRootWindow(m_display);
    m_window = XCreateSimpleWindow(m_display, root, 10, 10, 200, 100, 0, 0, 0);
    XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapRaised(m_display, m_window);
    XEvent event;
    // Focus can only be set on a viewable window, so events are read until the server reports the
    // window mapped; any other events read here are discarded.
    do {
        XNextEvent(m_display, &event);
    } while (event.type != MapNotify);
    focus();
}

KeyProbe::~KeyProbe() {
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

void KeyProbe::focus() {
    XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    XSync(m_display, False);
}

bool KeyProbe::wait_for_press(KeyCode keycode) {
    // Two-second deadline; between drains the loop blocks in poll on the connection's socket for
    // at most 10 ms, so it wakes as soon as new events arrive.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < limit) {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == KeyPress || event.type == KeyRelease) {
                // Every key event read is kept, including releases and presses that came before
                // the wanted press, so the counting methods see them; events still queued after
                // the match stay unread until the next call.
                m_keys.push_back(event.xkey);
                if (event.type == KeyPress && event.xkey.keycode == keycode) {
                    return true;
                }
            }
        }
        pollfd watched{.fd = ConnectionNumber(m_display), .events = POLLIN, .revents = 0};
        ::poll(&watched, 1, 10);
    }
    return false;
}

// Counts only events that wait_for_press has already read, not ones still waiting on the
// connection.
int KeyProbe::presses_of(KeyCode keycode) const {
    return static_cast<int>(std::count_if(m_keys.begin(), m_keys.end(), [keycode](const XKeyEvent& key) {
        return key.type == KeyPress && key.keycode == keycode;
    }));
}

int KeyProbe::releases_of(KeyCode keycode) const {
    return static_cast<int>(std::count_if(m_keys.begin(), m_keys.end(), [keycode](const XKeyEvent& key) {
        return key.type == KeyRelease && key.keycode == keycode;
    }));
}

bool KeyProbe::pressed_with(KeyCode keycode, unsigned modifiers) const {
    return std::any_of(m_keys.begin(), m_keys.end(), [&](const XKeyEvent& key) {
        // Extra modifier bits may be set as well; with modifiers 0, any press of the key matches.
        return key.type == KeyPress && key.keycode == keycode && (key.state & modifiers) == modifiers;
    });
}

bool key_grabbed(KeyCode keycode) {
    Display* display = XOpenDisplay(nullptr);
    auto* connection = XGetXCBConnection(display);
    const auto root = static_cast<xcb_window_t>(DefaultRootWindow(display));
    bool grabbed = false;
    // The grab request is checked, so an error reply, such as the access error the server returns
    // while another client holds the grab, counts as grabbed.
    if (xcb_generic_error_t* failure =
            xcb_request_check(connection, xcb_grab_key_checked(connection, 0, root, 0, keycode,
                                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC))) {
        std::free(failure);
        grabbed = true;
    }
    // Closing the connection releases any grab this check took, so no grab is left behind.
    XCloseDisplay(display);
    return grabbed;
}

Typist::Typist() : m_display(XOpenDisplay(nullptr)) {}

Typist::~Typist() {
    XCloseDisplay(m_display);
}

KeyCode Typist::keycode(unsigned long keysym) const {
    // Yields 0 when no key of the current keymap produces the keysym.
    return XKeysymToKeycode(m_display, keysym);
}

void Typist::down(unsigned long keysym) {
    XTestFakeKeyEvent(m_display, keycode(keysym), True, CurrentTime);
    // Syncing makes the call wait until the server has processed the fake event.
    XSync(m_display, False);
}

void Typist::up(unsigned long keysym) {
    XTestFakeKeyEvent(m_display, keycode(keysym), False, CurrentTime);
    XSync(m_display, False);
}

void Typist::tap(unsigned long keysym) {
    down(keysym);
    up(keysym);
}

void Typist::down_together(unsigned long first, unsigned long second) {
    XTestFakeKeyEvent(m_display, keycode(first), True, CurrentTime);
    XTestFakeKeyEvent(m_display, keycode(second), True, CurrentTime);
    // A single sync after both requests sends them in one flush.
    XSync(m_display, False);
}

void Typist::set_auto_repeat(std::chrono::milliseconds delay, std::chrono::milliseconds interval) {
    XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, static_cast<unsigned>(delay.count()),
                         static_cast<unsigned>(interval.count()));
    XSync(m_display, False);
}

Result<void> RecordingSink::emit(std::optional<std::string> label, std::string event,
                                 std::string payload_json) {
    std::lock_guard lock(m_mutex);
    // The entry is the label, the event and the payload separated by spaces, with * for no label;
    // for example, label main, event local-play and payload null give "main local-play null".
    m_entries.push_back(label.value_or("*") + " " + event + " " + payload_json);
    return {};
}

void RecordingSink::write_line(std::string line) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back("stderr " + line);
}

void RecordingSink::record(std::string entry) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

std::vector<std::string> RecordingSink::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

int RecordingSink::count(const std::string& entry) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count(m_entries.begin(), m_entries.end(), entry));
}

bool RecordingSink::wait_for(const std::string& entry, int times) const {
    // Polls count until it reaches times, so times 2 needs two identical entries.
    return eventually([&] { return count(entry) >= times; });
}

// keys is declared last in the struct, so every member it references is constructed before it.
XKeyboardRig::XKeyboardRig()
    : keys{
          .events = sink,
          .diagnostics = sink,
          .capture = capture,
          .session = session,
          .chat = chat,
          .network = network,
          .controls = controls,
          .threads = threads,
          .spawn_thread = keyboard::spawn_capture_thread,
          .neighbours = {.stop_local_play =
                             [this] {
                                 sink.record("stop_local_play");
                                 // The neighbour stop clears both session flags, then stops the
                                 // capture through the same Keyboard.
                                 session.playing.exchange(false);
                                 session.capturing.exchange(false);
                                 keyboard::stop_key_capture(keys);
                             }},
      } {}

XKeyboardRig::~XKeyboardRig() {
    // The capture is stopped before its threads are closed, and the threads get up to five seconds
    // to end.
    keyboard::stop_key_capture(keys);
    keyboard::close_capture_threads(threads, std::chrono::seconds(5),
                                    pebblewick::testing::end_test_when_stuck());
}

void XKeyboardRig::begin_play() {
    // Counting earlier entries first makes the wait below require a new entry instead of matching
    // one left by an earlier start.
    const auto before = sink.count("main local-play null");
    ASSERT_TRUE(keyboard::start_key_capture(keys).ok());
    ASSERT_TRUE(sink.wait_for("main local-play null", before + 1));
    session.playing.exchange(true);
    keyboard::refresh_key_grabs(keys);
    const Typist typist;
    // Each try checks from a separate connection, and the check is retried until Escape shows as
    // grabbed.
    ASSERT_TRUE(eventually([&] { return key_grabbed(typist.keycode(XK_Escape)); }));
}

// Stores {"mode":"host","snapshot":null} as the network text.
void XKeyboardRig::set_in_room() {
    *network.text.lock().value() = nlohmann::json{{"mode", "host"}, {"snapshot", nullptr}}.dump();
}

} // namespace pebblewick::gtk::testing_support
