// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include "app/app_config.hpp"
#include "gtk_test_support.hpp"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <gdk/gdkx.h>
#include <optional>
#include <string>

namespace pebblewick::gtk {
namespace {

using testing_support::pump_until;
using testing_support::TestHost;

// Squares that leave, move, appear and fade in, as the overlay's status line, badge, characters
// and play glow do, beside a WebGL canvas that never stops drawing, as the characters' canvas does.
const char* const overlay_page =
    R"(<!doctype html><html><head><link rel="stylesheet" href="/squares.css"></head><body>)"
    R"(<div id="leaving"></div><div id="moving"></div><div id="late" hidden></div><div id="glow"></div>)"
    R"(<canvas id="busy" width="150" height="150"></canvas>)"
    R"(<script type="module" src="/squares.js"></script></body></html>)";
// Every element is 150 px square, so the test reads the centres. #leaving is at 20+75 = 95,95.
// #moving is at 275,95 before it moves and 450+75 = 525,95 after. #late is at 95,325, #glow at
// 95,525 and the canvas at 250+75 = 325,325. The point 700,550 lies outside every element.
const char* const squares_style = "html, body { background: transparent; margin: 0; }\n"
                                  "div, canvas { position: absolute; width: 150px; height: 150px; }\n"
                                  "#leaving { left: 20px; top: 20px; background: #e02020; }\n"
                                  "#moving { left: 200px; top: 20px; background: #2020e0; }\n"
                                  "#moving.moved { left: 450px; }\n"
                                  "#late { left: 20px; top: 250px; background: #20e020; }\n"
                                  "#late[hidden] { display: none; }\n"
                                  "#glow { left: 20px; top: 450px; background: #e0e020; opacity: 0; }\n"
                                  "#glow.lit { opacity: 1; }\n"
                                  "#busy { left: 250px; top: 250px; }";
// Changes come when the test says so: a timer in the page could fire before the first
// composited frame on a busy machine, and the test would never see the picture before it.
const char* const squares_script = R"(
const host = window.__PEBBLEWICK_HOST__;
const gl = document.getElementById("busy").getContext("webgl");
let frame = 0;
function draw() {
  frame += 1;
  gl.clearColor(0.9, frame % 2 === 0 ? 0.5 : 0.6, 0.1, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
await host.listen("leave", () => document.getElementById("leaving").remove());
await host.listen("move", () => document.getElementById("moving").classList.add("moved"));
await host.listen("show", () => { document.getElementById("late").hidden = false; });
await host.listen("light", () => document.getElementById("glow").classList.add("lit"));
await host.invoke("ready");
)";

// These are pixel values as read back from the 32-bit overlay window. The top byte is the alpha,
// which is what the shifts by 24 test, and the lower bytes match the squares' CSS colours.
// Transparent is zero in every channel.
constexpr std::uint32_t transparent = 0U;
constexpr std::uint32_t opaque_red = 0xffe02020U;
constexpr std::uint32_t opaque_blue = 0xff2020e0U;
constexpr std::uint32_t opaque_green = 0xff20e020U;
constexpr std::uint32_t opaque_yellow = 0xffe0e020U;

struct Point {
    int x;
    int y;
};

// Reads a single pixel of the overlay's X window. If XGetImage fails, it returns a fixed value
// that equals none of the colour constants, so callers' comparisons fail and pump_until keeps
// waiting.
std::uint32_t overlay_pixel_at(GtkWindow* window, Point at) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    XImage* image =
        XGetImage(GDK_WINDOW_XDISPLAY(native), GDK_WINDOW_XID(native), at.x, at.y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return 0x12345678U;
    }
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel;
}

// Whether the pixel keeps the colour for a second of frames: compositing only the damaged
// region once showed a newly drawn element in one frame and lost it in the next.
bool stays(GtkWindow* window, Point at, std::uint32_t colour) {
    // One second counted from the first sample. Every frame in that time must show the colour.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool held = true;
    pump_until([&] {
        // The flag latches false: once a sample differs, the predicate ends the pump, and later
        // matching samples cannot undo the failure.
        held = held && overlay_pixel_at(window, at) == colour;
        return !held || std::chrono::steady_clock::now() >= until;
    });
    // Returns held rather than pump_until's result, because reaching the deadline also ends the
    // pump.
    return held;
}

// The web process inherits the painting choice when it starts, so each test's host gets its own.
class PaintingChoice {
  public:
    // Saves any earlier value so the destructor can put the environment back exactly, including
    // leaving it unset.
    explicit PaintingChoice(bool cpu_painting) {
        const char* before = std::getenv(variable);
        if (before != nullptr) {
            m_before = before;
        }
        if (cpu_painting) {
            ::setenv(variable, "1", 1);
        } else {
            ::unsetenv(variable);
        }
    }
    ~PaintingChoice() {
        if (m_before.has_value()) {
            ::setenv(variable, m_before->c_str(), 1);
        } else {
            ::unsetenv(variable);
        }
    }
    // Copying or moving is deleted so the environment is restored exactly once.
    PaintingChoice(const PaintingChoice&) = delete;
    PaintingChoice& operator=(const PaintingChoice&) = delete;
    PaintingChoice(PaintingChoice&&) = delete;
    PaintingChoice& operator=(PaintingChoice&&) = delete;

  private:
    static constexpr const char* variable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
    std::optional<std::string> m_before;
};

struct Change {
    const char* name;
    const char* event;
    // Where the element was before the change and the desktop must show through after it.
    Point cleared;
    // The colour expected at cleared before the event. It is transparent for elements that are not
    // drawn yet, and in that case there is nothing to clear.
    std::uint32_t cleared_from;
    // Where the element is after the change.
    std::optional<Point> drawn;
    // Ignored, and zero, when drawn is empty.
    std::uint32_t drawn_colour;
};

// For example, "moved" expects blue at 275,95 before the event and at 525,95 after it, with 275,95
// transparent once the square has left.
const Change changes[] = {
    {"removed", "leave", {95, 95}, opaque_red, std::nullopt, 0U},
    {"moved", "move", {275, 95}, opaque_blue, Point{525, 95}, opaque_blue},
    {"shown_beside_an_animating_canvas", "show", {95, 325}, transparent, Point{95, 325}, opaque_green},
    {"faded_in_beside_an_animating_canvas", "light", {95, 525}, transparent, Point{95, 525}, opaque_yellow},
};

struct Case {
    bool cpu_painting;
    Change change;
};

class OverlayTransparency : public testing::TestWithParam<Case> {};

TEST_P(OverlayTransparency, ShowsTheChangeAndTheDesktopThroughWhatIsNotDrawn) {
    if (!gdk_screen_is_composited(gdk_screen_get_default())) {
        GTEST_SKIP() << "needs a compositing manager";
    }
    const Case& test_case = GetParam();
    // Declared before the host, so the web process starts with the chosen painting. Locals end in
    // reverse order, so the host is gone before the environment is restored.
    const PaintingChoice painting(test_case.cpu_painting);
    TestHost host{
        {{"/overlay.html", overlay_page}, {"/squares.css", squares_style}, {"/squares.js", squares_script}}};
    const auto config = build_app_config(platform::AssetTable{}, {});
    ASSERT_TRUE(config.ok());
    ASSERT_TRUE(host.app().create_window(*find_window_entry(config.value(), "overlay")).ok());
    auto overlay = host.app().host_window("overlay");
    ASSERT_TRUE(overlay->show().ok());
    GtkWindow* window = overlay->gtk_window();
    const Change& change = test_case.change;

    ASSERT_TRUE(host.wait_for("overlay", "ready").has_value());
    // The red square showing means a first composited frame has arrived, and the page only changes
    // when the test emits an event.
    ASSERT_TRUE(pump_until([&] { return overlay_pixel_at(window, {95, 95}) == opaque_red; }));
    // Only the alpha is checked, because the canvas alternates its green value every frame.
    ASSERT_TRUE(pump_until([&] { return overlay_pixel_at(window, {325, 325}) >> 24U == 0xffU; }));
    // Asserts the starting colour, so a later transparent reading can only come from the change
    // itself.
    ASSERT_EQ(overlay_pixel_at(window, change.cleared), change.cleared_from);
    // Sends the event with a JSON null payload to the page's listener for it.
    EXPECT_TRUE(host.app().emit("overlay", change.event, "null").ok());

    if (change.drawn.has_value()) {
        // Allows 15 seconds for the new element to show. On failure, the message prints the pixel
        // in hex.
        EXPECT_TRUE(pump_until([&] { return overlay_pixel_at(window, *change.drawn) == change.drawn_colour; },
                               std::chrono::seconds(15)))
            << std::hex << overlay_pixel_at(window, *change.drawn);
        // The pixel must keep the colour for a second, which catches a frame that shows the
        // element and then loses it.
        EXPECT_TRUE(stays(window, *change.drawn, change.drawn_colour))
            << std::hex << overlay_pixel_at(window, *change.drawn);
    }
    // The shown and faded-in cases start transparent at the very point they draw on, so only the
    // removed and moved cases are checked for clearing.
    if (change.cleared_from != transparent) {
        EXPECT_TRUE(pump_until([&] { return overlay_pixel_at(window, change.cleared) == transparent; },
                               std::chrono::seconds(15)))
            << std::hex << overlay_pixel_at(window, change.cleared);
    }
    // A point covered by no element must let the desktop show through after every change.
    EXPECT_EQ(overlay_pixel_at(window, {700, 550}), transparent);
    // The animating canvas must still be painted after the change.
    EXPECT_EQ(overlay_pixel_at(window, {325, 325}) >> 24U, 0xffU) << "the canvas stopped showing";
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    // Two painting modes times four changes gives eight cases, named for example
    // cpu_painting_removed or gl_painting_moved.
    for (const bool cpu_painting : {true, false}) {
        for (const Change& change : changes) {
            cases.push_back({cpu_painting, change});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryPainting, OverlayTransparency, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<Case>& param_info) {
                             return std::string(param_info.param.cpu_painting ? "cpu_painting_"
                                                                              : "gl_painting_") +
                                    param_info.param.change.name;
                         });

} // namespace
} // namespace pebblewick::gtk
