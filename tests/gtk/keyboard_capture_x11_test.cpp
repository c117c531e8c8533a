/*
 * Tests of the keyboard capture during play on a live X server. A Typist injects key events, a
 * focused KeyProbe window records which presses reach it, and the rig's sink records what the
 * capture reported: "main local-key" entries, "stop_local_play" and chat requests. Each test sets
 * up the rig, starts play, types, and calls settle before comparing probe counts so that every
 * earlier key has been delivered. Bound keys must stay away from the probe yet be reported once
 * per press and once per release; unbound keys and Ctrl combinations must pass through.
 */
#include "keyboard/key_capture_control.hpp"
#include "x11_keyboard_support.hpp"

#include <X11/keysym.h>
#include <cstdlib>
#include <thread>

namespace pebblewick::gtk::testing_support {
namespace {

using std::chrono_literals::operator""ms;

// Each test has the focused probe window, a typist and the capture.
class KeyboardCaptureX11 : public ::testing::Test {
  protected:
    // The sentinel is an unbound key: once the probe has its press, every earlier key has been
    // delivered, and the capture has seen them too.
    void settle() {
        // A failed ASSERT here ends only settle; the calling test goes on.
        typist.tap(XK_q);
        ASSERT_TRUE(probe.wait_for_press(typist.keycode(XK_q)));
    }

    // The probe, typist and rig are built in this order, and destroyed in the reverse order.
    KeyProbe probe;
    Typist typist;
    XKeyboardRig rig;
};

TEST_F(KeyboardCaptureX11, ABoundKeyIsSwallowedAndReportedOncePerPressWhileHeld) {
    rig.begin_play();
    // A 50 ms delay with a 20 ms interval turns the 250 ms hold into about ten auto-repeats. The
    // test expects exactly one press report from all of them.
    typist.set_auto_repeat(50ms, 20ms);
    typist.down(XK_z);
    std::this_thread::sleep_for(250ms);
    // The capture gave the keyboard back at the press: other keys still reach the focused window.
    typist.tap(XK_w);
    EXPECT_TRUE(probe.wait_for_press(typist.keycode(XK_w)));
    typist.up(XK_z);
    // Auto-repeat goes back to a 660 ms delay and 40 ms interval before later tests type.
    typist.set_auto_repeat(660ms, 40ms);
    settle();
    EXPECT_EQ(probe.presses_of(typist.keycode(XK_z)), 0);
    // The test waits for the release report before counting, so both counts include it.
    EXPECT_TRUE(rig.sink.wait_for(local_key("KeyZ", false)));
    EXPECT_EQ(rig.sink.count(local_key("KeyZ", true)), 1);
    EXPECT_EQ(rig.sink.count(local_key("KeyZ", false)), 1);
}

TEST_F(KeyboardCaptureX11, AKeyPressedRightAfterABoundKeyStillReachesTheFocusedWindow) {
    rig.begin_play();
    // Five rounds press Z and W together. W must reach the probe every round, and the failing
    // round is printed.
    for (int round = 0; round < 5; ++round) {
        typist.down_together(XK_z, XK_w);
        typist.up(XK_w);
        typist.up(XK_z);
        EXPECT_TRUE(probe.wait_for_press(typist.keycode(XK_w))) << round;
    }
    EXPECT_EQ(probe.presses_of(typist.keycode(XK_z)), 0);
}

TEST_F(KeyboardCaptureX11, AnUnboundKeyAndCtrlZReachTheFocusedWindow) {
    rig.begin_play();
    typist.tap(XK_w);
    typist.down(XK_Control_L);
    typist.tap(XK_z);
    typist.up(XK_Control_L);
    settle();
    EXPECT_EQ(probe.presses_of(typist.keycode(XK_w)), 1);
    // Ctrl+Z must reach the window with Control held, produce no KeyZ report and not stop play.
    EXPECT_TRUE(probe.pressed_with(typist.keycode(XK_z), ControlMask));
    EXPECT_EQ(rig.sink.count(local_key("KeyZ", true)) + rig.sink.count(local_key("KeyZ", false)), 0);
    EXPECT_EQ(rig.sink.count("stop_local_play"), 0);
}

TEST_F(KeyboardCaptureX11, EscapeEndsPlayAndGivesTheKeysBack) {
    rig.begin_play();
    typist.tap(XK_Escape);
    ASSERT_TRUE(rig.sink.wait_for("stop_local_play"));
    EXPECT_FALSE(rig.session.capturing.load());
    // The test polls until Escape's grab is gone before typing again, because the ungrab may land
    // after the stop report.
    ASSERT_TRUE(eventually([&] { return !key_grabbed(typist.keycode(XK_Escape)); }));
    typist.tap(XK_z);
    EXPECT_TRUE(probe.wait_for_press(typist.keycode(XK_z)));
    EXPECT_EQ(probe.presses_of(typist.keycode(XK_Escape)), 0);
    EXPECT_EQ(rig.sink.count(local_key("KeyZ", true)), 0);
}

TEST_F(KeyboardCaptureX11, SlashInARoomAsksForChatUnlessShiftedOrOnTheNumberPad) {
    rig.set_in_room();
    rig.begin_play();
    typist.down(XK_Shift_L);
    typist.tap(XK_slash);
    typist.up(XK_Shift_L);
    typist.tap(XK_KP_Divide);
    settle();
    // Shift+slash and the keypad divide both pass through without a chat request.
    EXPECT_EQ(probe.presses_of(typist.keycode(XK_slash)), 1);
    EXPECT_EQ(probe.presses_of(typist.keycode(XK_KP_Divide)), 1);
    EXPECT_EQ(rig.sink.count("main chat-request null"), 0);

    typist.tap(XK_slash);
    ASSERT_TRUE(rig.sink.wait_for("main chat-request null"));
    EXPECT_TRUE(rig.chat.requested.load());
    EXPECT_FALSE(rig.session.playing.load());
    settle();
    // The plain slash was swallowed: the probe's count stays at the one shifted press.
    EXPECT_EQ(probe.presses_of(typist.keycode(XK_slash)), 1);
}

TEST_F(KeyboardCaptureX11, SlashInLocalPlayReachesTheFocusedWindow) {
    rig.begin_play();
    typist.tap(XK_slash);
    settle();
    EXPECT_EQ(probe.presses_of(typist.keycode(XK_slash)), 1);
    EXPECT_EQ(rig.sink.count("main chat-request null"), 0);
    EXPECT_EQ(rig.sink.count("stop_local_play"), 0);
}

TEST_F(KeyboardCaptureX11, TwoOverlappingKeysAreBothReleased) {
    rig.begin_play();
    typist.down(XK_Right);
    typist.down(XK_Up);
    typist.up(XK_Right);
    typist.up(XK_Up);
    settle();
    // Only "main local-key" entries are kept, and they must come in the order the keys went down
    // and up.
    ASSERT_TRUE(rig.sink.wait_for(local_key("ArrowUp", false)));
    std::vector<std::string> keys;
    for (const auto& entry : rig.sink.entries()) {
        if (entry.starts_with("main local-key")) {
            keys.push_back(entry);
        }
    }
    EXPECT_EQ(keys, (std::vector<std::string>{local_key("ArrowRight", true), local_key("ArrowUp", true),
                                              local_key("ArrowRight", false), local_key("ArrowUp", false)}));
    EXPECT_EQ(probe.presses_of(typist.keycode(XK_Right)) + probe.presses_of(typist.keycode(XK_Up)), 0);
}

TEST_F(KeyboardCaptureX11, NumberPadKeysKeepTheirNamesWhateverNumLockSays) {
    // The first bound key is set to Numpad8 before play starts. Keypad Up with Num Lock off and
    // keypad 8 with it on must both report Numpad8, and the second wait asks for the second
    // release.
    rig.controls.settings.lock().value()->keys[0] = "Numpad8";
    rig.begin_play();
    typist.tap(XK_KP_Up);
    ASSERT_TRUE(rig.sink.wait_for(local_key("Numpad8", false)));
    typist.tap(XK_Num_Lock);
    typist.tap(XK_KP_8);
    ASSERT_TRUE(rig.sink.wait_for(local_key("Numpad8", false), 2));
    // Num Lock is tapped again so later tests start with it off.
    typist.tap(XK_Num_Lock);
    settle();
    EXPECT_EQ(probe.presses_of(typist.keycode(XK_KP_8)), 0);
    EXPECT_EQ(rig.sink.count(local_key("Numpad8", true)), 2);
}

TEST_F(KeyboardCaptureX11, KeysAreNamedByPositionUnderAGermanLayout) {
    ASSERT_EQ(std::system("setxkbmap de"), 0);
    rig.begin_play();
    // The German layout prints "Y" where the US one prints "Z".
    typist.tap(XK_y);
    const bool reported = rig.sink.wait_for(local_key("KeyZ", false));
    // The US layout is restored before the result is checked, so a missing report does not leave
    // the German layout for later tests.
    EXPECT_EQ(std::system("setxkbmap us"), 0);
    EXPECT_TRUE(reported);
}

TEST_F(KeyboardCaptureX11, BurstsOfStartsAndStopsLeaveNoGrabAndOnlyTheNewestReports) {
    // Each of 20 rounds races two starts against two stops on four threads. Afterwards no listed
    // key may stay grabbed, and Z must reach the probe.
    for (int round = 0; round < 20; ++round) {
        std::vector<std::thread> burst;
        for (int index = 0; index < 4; ++index) {
            burst.emplace_back([this, index] {
                if (index % 2 == 0) {
                    EXPECT_TRUE(keyboard::start_key_capture(rig.keys).ok());
                    rig.session.playing.exchange(true);
                    keyboard::refresh_key_grabs(rig.keys);
                } else {
                    rig.keys.neighbours.stop_local_play();
                }
            });
        }
        for (auto& thread : burst) {
            thread.join();
        }
    }
    rig.keys.neighbours.stop_local_play();
    ASSERT_TRUE(keyboard::wait_for_capture_threads(rig.threads, std::chrono::seconds(5)));
    for (const unsigned long keysym :
         std::initializer_list<unsigned long>{XK_z, XK_x, XK_Up, XK_Left, XK_Down, XK_Right, XK_Escape}) {
        EXPECT_FALSE(key_grabbed(typist.keycode(keysym))) << keysym;
    }
    typist.tap(XK_z);
    EXPECT_TRUE(probe.wait_for_press(typist.keycode(XK_z)));

    // The KeyX press count is taken before the new play, so exactly one more press must follow. On
    // failure, every sink entry except "stop_local_play" is printed.
    const auto reported = rig.sink.count(local_key("KeyX", true));
    rig.begin_play();
    typist.tap(XK_x);
    ASSERT_TRUE(rig.sink.wait_for(local_key("KeyX", false), 1)) << [&] {
        std::string all;
        for (const auto& entry : rig.sink.entries()) {
            if (entry != "stop_local_play") {
                all += entry + "\n";
            }
        }
        return all;
    }();
    settle();
    EXPECT_EQ(rig.sink.count(local_key("KeyX", true)), reported + 1);
}

TEST_F(KeyboardCaptureX11, AKeyAnotherProgramHoldsIsNotTakenFromItButStillMovesThePlayer) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const KeyCode z = typist.keycode(XK_z);
    // A second X connection grabs Z on the root window with any modifier. XSync ensures the grab
    // is in place before play starts.
    XGrabKey(other, z, AnyModifier, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    rig.begin_play();
    typist.tap(XK_z);
    EXPECT_TRUE(rig.sink.wait_for(local_key("KeyZ", false)));
    EXPECT_EQ(rig.sink.count(local_key("KeyZ", true)), 1);
    // The test drains the other connection's queue until a Z press shows up there, so the key has
    // reached the other program as well as being reported.
    const bool reached_other = eventually([&] {
        XEvent event;
        while (XPending(other) > 0) {
            XNextEvent(other, &event);
            if (event.type == KeyPress && event.xkey.keycode == z) {
                return true;
            }
        }
        return false;
    });
    EXPECT_TRUE(reached_other);
    XCloseDisplay(other);
}

} // namespace
} // namespace pebblewick::gtk::testing_support
