#include "x11_keyboard_support.hpp"
// After the keyboard support, which brings GoogleTest in before Xlib.
#include "drag_hook_rig.hpp"

#include <X11/extensions/XTest.h>
#include <algorithm>
#include <chrono>
#include <poll.h>
#include <thread>
#include <vector>

namespace pebblewick::gtk::testing_support {
namespace {

using namespace std::chrono_literals;

// A plain window of its own client under the region, at the top-left of the screen, that records
// the left button events it receives.
class ButtonProbe {
  public:
    ButtonProbe()
        : m_display(XOpenDisplay(nullptr)),
          m_window(map_window_below(m_display, ButtonPressMask | ButtonReleaseMask)) {}
    ~ButtonProbe() {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    ButtonProbe(const ButtonProbe&) = delete;
    ButtonProbe& operator=(const ButtonProbe&) = delete;

    // Reads events until a left button event of `type` (ButtonPress or ButtonRelease) at (x, y)
    // arrived; false after two seconds.
    bool wait_for(int type, int x, int y) {
        const auto limit = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < limit) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == ButtonPress || event.type == ButtonRelease) {
                    m_buttons.push_back(event.xbutton);
                    if (event.type == type && event.xbutton.x_root == x && event.xbutton.y_root == y) {
                        return true;
                    }
                }
            }
            pollfd watched{.fd = ConnectionNumber(m_display), .events = POLLIN, .revents = 0};
            ::poll(&watched, 1, 10);
        }
        return false;
    }

    [[nodiscard]] int events_of(int type) const {
        return static_cast<int>(std::ranges::count_if(m_buttons, [type](const XButtonEvent& button) {
            return button.type == type && button.button == Button1;
        }));
    }

  private:
    Display* m_display;
    ::Window m_window;
    std::vector<XButtonEvent> m_buttons;
};

// Clicks and moves on the desktop through XTest, as the mouse would.
class Mouse {
  public:
    Mouse() : m_display(XOpenDisplay(nullptr)) {}
    ~Mouse() { XCloseDisplay(m_display); }
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    void move(int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
    }
    void button(bool down) {
        XTestFakeButtonEvent(m_display, Button1, down ? True : False, CurrentTime);
        XSync(m_display, False);
    }
    void click(int x, int y) {
        move(x, y);
        button(true);
        button(false);
    }

  private:
    Display* m_display;
};

// The "character-drag" thread on the real X server (see DragHookRig) beside a window below.
class DragHookX11 : public ::testing::Test {
  protected:
    ~DragHookX11() override { stop(); }

    void start() { ASSERT_TRUE(rig.start()); }

    void stop() { EXPECT_TRUE(rig.stop()) << "the drag thread never ended"; }

    // A click beside the region: once the probe has its release, every earlier button event has
    // been delivered.
    void settle() {
        mouse.click(300, 250);
        ASSERT_TRUE(probe.wait_for(ButtonRelease, 300, 250));
    }

    [[nodiscard]] int drag_events() const {
        const auto entries = sink.entries();
        return static_cast<int>(std::ranges::count_if(
            entries, [](const std::string& entry) { return entry.starts_with("overlay character-drag "); }));
    }

    ButtonProbe probe;
    Mouse mouse;
    RecordingSink sink;
    DragHookRig rig{sink, sink};
};

TEST_F(DragHookX11, APressOnARegionIsSwallowedAndTheDragReportedInCssPixels) {
    start();
    // Further from the hook's start than one report interval, so the first move is reported.
    std::this_thread::sleep_for(20ms);
    mouse.move(120, 130);
    mouse.button(true);
    ASSERT_TRUE(sink.wait_for(R"(overlay character-drag ["a",0.0,0.0,"start"])"));
    mouse.move(150, 100);
    ASSERT_TRUE(sink.wait_for(R"(overlay character-drag ["a",20.0,-20.0,"move"])"));
    mouse.move(153, 130);
    mouse.button(false);
    ASSERT_TRUE(sink.wait_for(R"(overlay character-drag ["a",22.0,0.0,"end"])"));
    settle();
    EXPECT_EQ(probe.events_of(ButtonPress), 1);
    EXPECT_EQ(probe.events_of(ButtonRelease), 1);
}

TEST_F(DragHookX11, APressElsewhereReachesTheWindowBelow) {
    start();
    mouse.click(250, 130);
    EXPECT_TRUE(probe.wait_for(ButtonPress, 250, 130));
    settle();
    EXPECT_EQ(probe.events_of(ButtonRelease), 2);
    EXPECT_EQ(drag_events(), 0);
}

TEST_F(DragHookX11, NothingIsTakenWhileTheOverlayIsHidden) {
    rig.control->overlay_state.store(overlay::OverlayState::hidden);
    start();
    mouse.click(120, 130);
    EXPECT_TRUE(probe.wait_for(ButtonPress, 120, 130));
    EXPECT_EQ(drag_events(), 0);
}

TEST_F(DragHookX11, AfterTheStopTheWindowBelowGetsPressesOnTheRegionAgain) {
    start();
    stop();
    EXPECT_FALSE(rig.regions.available.load());
    mouse.click(120, 130);
    EXPECT_TRUE(probe.wait_for(ButtonPress, 120, 130));
    EXPECT_EQ(drag_events(), 0);
}

TEST_F(DragHookX11, AGrabOfTheLeftButtonByAnotherClientLeavesDraggingUnavailable) {
    Display* other = XOpenDisplay(nullptr);
    XGrabButton(other, Button1, AnyModifier, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                GrabModeAsync, None, None);
    XSync(other, False);
    ASSERT_TRUE(drag::spawn_drag_thread(rig.parts).ok());
    ASSERT_TRUE(drag::wait_for_drag_thread(rig.thread, 2s));
    EXPECT_EQ(
        sink.count("stderr Character drag unavailable: the left mouse button is held by another program"), 1);
    EXPECT_FALSE(rig.regions.available.load());
    XCloseDisplay(other);
}

} // namespace
} // namespace pebblewick::gtk::testing_support
