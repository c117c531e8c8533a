// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include "app/app_config.hpp"
#include "gtk_test_support.hpp"

#include <cstdint>
#include <gdk/gdkx.h>

namespace pebblewick::gtk {
namespace {

using testing_support::pump_until;
using testing_support::TestHost;

// A red square that leaves, as the overlay's status line and badge do.
const char* const leaving_square_page =
    R"(<!doctype html><html><head><link rel="stylesheet" href="/square.css"></head>)"
    R"(<body><div id="square"></div><script type="module" src="/leave.js"></script></body></html>)";
const char* const square_style = "html, body { background: transparent; margin: 0; }\n"
                                 "#square { position: absolute; left: 100px; top: 100px; width: 200px; "
                                 "height: 200px; background: #e02020; }";
// The square leaves when the test says so: a timer in the page could fire before the first
// composited frame on a busy machine, and the test would never see the square at all.
const char* const leave_script = R"(
const host = window.__PEBBLEWICK_HOST__;
await host.listen("leave", () => document.getElementById("square").remove());
await host.invoke("ready");
)";

std::uint32_t overlay_pixel_at(GtkWindow* window, int x, int y) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    XImage* image =
        XGetImage(GDK_WINDOW_XDISPLAY(native), GDK_WINDOW_XID(native), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return 0x12345678U;
    }
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel;
}

TEST(OverlayTransparency, AnElementThatLeavesLeavesNothingBehind) {
    if (!gdk_screen_is_composited(gdk_screen_get_default())) {
        GTEST_SKIP() << "needs a compositing manager";
    }
    TestHost host{
        {{"/overlay.html", leaving_square_page}, {"/square.css", square_style}, {"/leave.js", leave_script}}};
    const auto config = build_app_config(platform::AssetTable{});
    ASSERT_TRUE(config.ok());
    ASSERT_TRUE(host.app().create_window(*find_window_entry(config.value(), "overlay")).ok());
    auto overlay = host.app().host_window("overlay");
    ASSERT_TRUE(overlay->show().ok());
    GtkWindow* window = overlay->gtk_window();

    ASSERT_TRUE(host.wait_for("overlay", "ready").has_value());
    const std::uint32_t opaque_red = 0xffe02020U;
    ASSERT_TRUE(pump_until([&] { return overlay_pixel_at(window, 200, 200) == opaque_red; }));
    EXPECT_TRUE(host.app().emit("overlay", "leave", "null").ok());
    EXPECT_TRUE(
        pump_until([&] { return overlay_pixel_at(window, 200, 200) == 0U; }, std::chrono::seconds(15)))
        << std::hex << overlay_pixel_at(window, 200, 200);
}

} // namespace
} // namespace pebblewick::gtk
