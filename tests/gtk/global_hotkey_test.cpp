// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
// clang-format on
#include "controls/toggle_hotkey.hpp"
#include "gtk_test_support.hpp"
#include "platform/gtk/global_hotkey_x11.hpp"
#include "platform/steady_clock.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <thread>

namespace pebblewick::gtk {
namespace {

using testing_support::pump_until;
using testing_support::TestHost;

constexpr platform::HotkeyChord ctrl_shift_g{.modifiers = 6, .virtual_key = 0x47};

// A second client of the display: the user's keyboard through XTest, or another program.
class OtherClient {
  public:
    OtherClient() : m_display(XOpenDisplay(nullptr)) {}
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;
    ~OtherClient() {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }

    [[nodiscard]] bool open() const { return m_display != nullptr; }
    [[nodiscard]] KeyCode keycode(KeySym keysym) const { return XKeysymToKeycode(m_display, keysym); }

    void key(KeySym keysym, bool down) {
        XTestFakeKeyEvent(m_display, keycode(keysym), down ? True : False, CurrentTime);
        XSync(m_display, False);
    }
    // X stamps the presses of its own key repeat with the time of the release before them, and the
    // hotkey takes such a press for one. A hand never presses again within the millisecond of its
    // release; XTest events sent back to back would.
    void press_ctrl_shift_g() {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (const KeySym keysym : {XK_Control_L, XK_Shift_L, XK_g}) {
            key(keysym, true);
        }
    }
    void release_ctrl_shift_g() {
        for (const KeySym keysym : {XK_g, XK_Shift_L, XK_Control_L}) {
            key(keysym, false);
        }
    }
    [[nodiscard]] unsigned int modifier_of(KeySym lock) const {
        return XkbKeysymToModifiers(m_display, lock);
    }
    // Turns Caps Lock or Num Lock on or off as the lock keys do.
    void lock(unsigned int modifier, bool on) {
        XkbLockModifiers(m_display, XkbUseCoreKbd, modifier, on ? modifier : 0);
        XSync(m_display, False);
    }
    void grab_ctrl_shift_g(unsigned int locks = 0) {
        XGrabKey(m_display, keycode(XK_g), ControlMask | ShiftMask | locks, DefaultRootWindow(m_display),
                 False, GrabModeAsync, GrabModeAsync);
        XSync(m_display, False);
    }
    void ungrab_ctrl_shift_g(unsigned int locks = 0) {
        XUngrabKey(m_display, keycode(XK_g), ControlMask | ShiftMask | locks, DefaultRootWindow(m_display));
        XSync(m_display, False);
    }
    // Whether the server refuses this client the combination with some lock state, because
    // another client holds it so. GDK's error handler steps aside for these requests.
    [[nodiscard]] bool refused_any_variant(unsigned int num_lock) {
        static int errors = 0;
        errors = 0;
        const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) {
            ++errors;
            return 0;
        });
        for (const unsigned int locks :
             {0U, static_cast<unsigned int>(LockMask), num_lock, LockMask | num_lock}) {
            grab_ctrl_shift_g(locks);
            if (errors == 0) {
                ungrab_ctrl_shift_g(locks);
            }
        }
        XSetErrorHandler(previous);
        return errors > 0;
    }

  private:
    Display* m_display;
};

class GlobalHotkeyX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(keyboard.open());
        ASSERT_TRUE(hotkey.watch(*window, [this] { ++presses; }).ok());
    }
    void TearDown() override { keyboard.release_ctrl_shift_g(); }

    // Serves the main loop long enough for any further press to have arrived.
    void settle() {
        pump_until([] { return false; }, std::chrono::milliseconds(300));
    }

    TestHost host{{{"/index.html", "<!doctype html><html><body></body></html>"}}};
    std::shared_ptr<GtkHostWindow> window = host.open("main", "index.html");
    X11GlobalHotkey hotkey;
    platform::SteadyClock clock;
    controls::ToggleHotkey toggle_hotkey{.app = host.app(), .clock = clock, .hotkey = hotkey};
    OtherClient keyboard;
    int presses = 0;
};

TEST_F(GlobalHotkeyX11, TheDefaultShortcutFiresOnceAndHoldingItFiresNoMore) {
    ASSERT_TRUE(controls::register_toggle_shortcut(toggle_hotkey, "Ctrl+Shift+KeyG").ok());

    keyboard.press_ctrl_shift_g();
    ASSERT_TRUE(pump_until([this] { return presses == 1; }));
    // Held past the keyboard's repeat delay, so that the server repeats the key.
    pump_until([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(presses, 1);

    keyboard.release_ctrl_shift_g();
    keyboard.press_ctrl_shift_g();
    EXPECT_TRUE(pump_until([this] { return presses == 2; }));
}

TEST_F(GlobalHotkeyX11, LockKeysDoNotMatter) {
    ASSERT_TRUE(hotkey.grab(*window, ctrl_shift_g).ok());
    const unsigned int num_lock = keyboard.modifier_of(XK_Num_Lock);
    ASSERT_NE(num_lock, 0U);

    int expected = 0;
    for (const unsigned int locks : {static_cast<unsigned int>(LockMask), num_lock, LockMask | num_lock}) {
        keyboard.lock(locks, true);
        keyboard.press_ctrl_shift_g();
        keyboard.release_ctrl_shift_g();
        keyboard.lock(locks, false);
        ++expected;
        EXPECT_TRUE(pump_until([&] { return presses == expected; })) << "locks " << locks;
    }
}

TEST_F(GlobalHotkeyX11, ACombinationHeldByAnotherProgramIsRefused) {
    OtherClient other;
    ASSERT_TRUE(other.open());
    other.grab_ctrl_shift_g();

    const auto grabbed = hotkey.grab(*window, ctrl_shift_g);
    const auto registered = controls::register_toggle_shortcut(toggle_hotkey, "Ctrl+Shift+KeyG");

    ASSERT_FALSE(grabbed.ok());
    EXPECT_EQ(grabbed.error().text, "the key combination is grabbed by another client");
    ASSERT_FALSE(registered.ok());
    EXPECT_EQ(registered.error().text, "SHORTCUT_IN_USE");
}

// X grants the variants one by one: a refusal of one must not leave the others grabbed, or the
// shortcut would work only with some lock keys while its status says it does not work at all.
TEST_F(GlobalHotkeyX11, ARefusedGrabLeavesNoVariantBehind) {
    OtherClient other;
    ASSERT_TRUE(other.open());
    other.grab_ctrl_shift_g(LockMask);

    ASSERT_FALSE(hotkey.grab(*window, ctrl_shift_g).ok());
    other.ungrab_ctrl_shift_g(LockMask);

    OtherClient third;
    ASSERT_TRUE(third.open());
    EXPECT_FALSE(third.refused_any_variant(third.modifier_of(XK_Num_Lock)));
}

TEST_F(GlobalHotkeyX11, AReleasedOrReplacedGrabNoLongerFires) {
    ASSERT_TRUE(hotkey.grab(*window, ctrl_shift_g).ok());
    ASSERT_TRUE(hotkey.grab(*window, {.modifiers = 5, .virtual_key = 0x74}).ok());

    keyboard.press_ctrl_shift_g();
    keyboard.release_ctrl_shift_g();
    settle();
    EXPECT_EQ(presses, 0);

    // The replaced combination is free for another program.
    OtherClient other;
    ASSERT_TRUE(other.open());
    other.grab_ctrl_shift_g();
    hotkey.release();
    EXPECT_FALSE(hotkey.grab(*window, ctrl_shift_g).ok());
}

} // namespace
} // namespace pebblewick::gtk
