// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
// clang-format on
#include "app/app_config.hpp"
#include "gtk_test_support.hpp"

#include <gdk/gdkx.h>

namespace pebblewick::gtk {
namespace {

using testing_support::pump_until;
using testing_support::TestHost;

const char* const blank_page = "<!doctype html><html><body></body></html>";

// Reads the overlay's X window directly. It must bypass the window manager (override-redirect),
// have a 32-bit depth for alpha, have an empty input shape so clicks pass through, and never hold
// the input focus.
TEST(OverlayWindow, IsAnOverrideRedirectArgbClickThroughWindowThatNeverTakesFocus) {
    if (!gdk_screen_is_composited(gdk_screen_get_default())) {
        GTEST_SKIP() << "needs a compositing manager";
    }
    TestHost host{{{"/index.html", blank_page}, {"/overlay.html", blank_page}}};
    const auto config = build_app_config(platform::AssetTable{}, {});
    ASSERT_TRUE(config.ok());

    ASSERT_TRUE(host.app().create_window(*find_window_entry(config.value(), "main")).ok());
    auto main_window = host.app().host_window("main");
    ASSERT_TRUE(main_window->set_focus().ok());
    // The main window is made active first, so the end of the test can check that showing the
    // overlay did not take activation away from it.
    ASSERT_TRUE(pump_until([&] { return gtk_window_is_active(main_window->gtk_window()) == TRUE; }));

    ASSERT_TRUE(host.app().create_window(*find_window_entry(config.value(), "overlay")).ok());
    auto overlay = host.app().host_window("overlay");
    // Creating the overlay window does not map it; only show does.
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(overlay->gtk_window())));
    ASSERT_TRUE(overlay->show().ok());
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(overlay->gtk_window())) == TRUE; }));
    // A 300 ms pump whose predicate is never true lets late focus or map events arrive before the
    // X state is read.
    pump_until([] { return false; }, std::chrono::milliseconds(300));

    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(overlay->gtk_window()));
    Display* display = GDK_WINDOW_XDISPLAY(native);
    const Window xid = GDK_WINDOW_XID(native);
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display, xid, &attributes), 0);
    EXPECT_EQ(attributes.override_redirect, True);
    EXPECT_EQ(attributes.depth, 32);

    // Starts at -1 so that, if the call leaves the count unset, the check fails. Zero rectangles
    // means an empty input shape, so pointer input falls through to the windows below.
    int rectangles = -1;
    int ordering = 0;
    XRectangle* input = XShapeGetRectangles(display, xid, ShapeInput, &rectangles, &ordering);
    // The rectangle array is freed only when one was returned.
    if (input != nullptr) {
        XFree(input);
    }
    EXPECT_EQ(rectangles, 0);

    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    // Checks focus both at the X level and through GTK's view of both windows.
    EXPECT_NE(focused, xid);
    EXPECT_TRUE(gtk_window_is_active(main_window->gtk_window()));
    EXPECT_FALSE(gtk_window_is_active(overlay->gtk_window()));
}

// Run with PEBBLEWICK_NO_COMPOSITOR=1: transparent pixels would be an opaque black screen.
TEST(OverlayWindow, IsNotShownWithoutACompositingManager) {
    // Runs only on a display without a compositing manager.
    if (gdk_screen_is_composited(gdk_screen_get_default())) {
        GTEST_SKIP() << "needs a screen without a compositing manager";
    }
    TestHost host{{{"/overlay.html", blank_page}}};
    const auto config = build_app_config(platform::AssetTable{}, {});
    ASSERT_TRUE(config.ok());
    ASSERT_TRUE(host.app().create_window(*find_window_entry(config.value(), "overlay")).ok());
    auto overlay = host.app().host_window("overlay");
    // show must fail there rather than put up an opaque window.
    EXPECT_FALSE(overlay->show().ok());
    // The 200 ms wait lets a deferred map happen before the check below.
    pump_until([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(gtk_widget_get_mapped(GTK_WIDGET(overlay->gtk_window())));
}

} // namespace
} // namespace pebblewick::gtk
