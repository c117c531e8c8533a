// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on
#include "gtk_test_support.hpp"

#include <algorithm>
#include <gdk/gdkx.h>
#include <thread>

namespace pebblewick::gtk {
namespace {

using testing_support::pump_until;
using testing_support::TestHost;

// No script: the page only gives each window something to load.
const char* const blank_page = "<!doctype html><html><body></body></html>";

class WindowOperations : public testing::Test {
  protected:
    // Window events are strings of the form "label event"; this waits until one matches exactly.
    bool saw(const std::string& event) {
        return pump_until(
            [&] { return std::ranges::find(host.window_events(), event) != host.window_events().end(); });
    }
    // Mapping is asynchronous, so both helpers pump until the state is reached or pump_until times
    // out.
    bool mapped(GtkHostWindow& window) {
        return pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window.gtk_window())) == TRUE; });
    }
    bool unmapped(GtkHostWindow& window) {
        return pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window.gtk_window())) == FALSE; });
    }

    // What the window manager sends when the user clicks the close button.
    static void ask_to_close(GtkHostWindow& window) {
        // A delete event as the window manager sends it; the window is referenced because
        // gdk_event_free drops the event's reference to it.
        GdkEvent* close = gdk_event_new(GDK_DELETE);
        close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window.gtk_window()))));
        // Dispatched at once through GTK's normal path, so the host's close handling runs as for
        // the close button.
        gtk_main_do_event(close);
        gdk_event_free(close);
    }

    TestHost host{{{"/index.html", blank_page}}};
};

TEST_F(WindowOperations, PrimaryMonitorIsTheScreenInPhysicalPixels) {
    const auto monitor = host.app().primary_monitor();
    ASSERT_TRUE(monitor.ok());
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    // The primary monitor is expected at the origin with the whole X screen's size and a scale
    // factor of 1.
    EXPECT_EQ(monitor.value().position, (platform::PhysicalPosition{0, 0}));
    EXPECT_EQ(monitor.value().size, (platform::PhysicalSize{DisplayWidth(display, DefaultScreen(display)),
                                                            DisplayHeight(display, DefaultScreen(display))}));
    EXPECT_EQ(monitor.value().scale_factor, 1.0);
}

TEST_F(WindowOperations, HideShowAndPositionActOnTheWindow) {
    auto window = host.open("main", "index.html");
    ASSERT_TRUE(mapped(*window));
    ASSERT_TRUE(window->hide().ok());
    EXPECT_TRUE(unmapped(*window));
    ASSERT_TRUE(window->show().ok());
    EXPECT_TRUE(mapped(*window));

    auto popup = host.open("overlay", "index.html", false);
    ASSERT_TRUE(mapped(*popup));
    ASSERT_TRUE(popup->set_position({37, 41}).ok());
    // The move is done by the window manager, so the origin is polled until it reads 37, 41.
    EXPECT_TRUE(pump_until([&] {
        int x = 0;
        int y = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(popup->gtk_window())), &x, &y);
        return x == 37 && y == 41;
    }));
    EXPECT_TRUE(saw("overlay moved"));
}

TEST_F(WindowOperations, OperationsFromOtherThreadsRunOnTheMainLoopInOrder) {
    auto window = host.open("main", "index.html");
    ASSERT_TRUE(mapped(*window));
    // Three calls in order from one thread; a final hidden state shows they ran on the main loop
    // in that order.
    std::thread([&] {
        EXPECT_TRUE(window->hide().ok());
        EXPECT_TRUE(window->show().ok());
        EXPECT_TRUE(window->hide().ok());
    }).join();
    EXPECT_TRUE(unmapped(*window));
}

TEST_F(WindowOperations, ACancelledCloseKeepsTheWindow) {
    // Set before the window opens, so its close request is cancelled.
    host.cancel_close_requests(true);
    auto window = host.open("main", "index.html");
    ASSERT_TRUE(mapped(*window));
    ask_to_close(*window);
    EXPECT_TRUE(saw("main close_requested"));
    // The window stays in the lookup and still accepts operations.
    EXPECT_NE(host.app().window("main"), nullptr);
    EXPECT_TRUE(window->show().ok());
}

TEST_F(WindowOperations, AnUncancelledCloseDestroysTheWindow) {
    auto window = host.open("main", "index.html");
    ASSERT_TRUE(mapped(*window));
    ask_to_close(*window);
    EXPECT_TRUE(saw("main destroyed"));
    // After the destroy the label leaves the lookup and the old handle refuses operations.
    EXPECT_EQ(host.app().window("main"), nullptr);
    EXPECT_FALSE(window->show().ok());
}

TEST_F(WindowOperations, DestroyedWindowsLeaveTheLookupAndRefuseOperations) {
    auto window = host.open("chat", "index.html");
    ASSERT_TRUE(window->destroy().ok());
    EXPECT_TRUE(saw("chat destroyed"));
    EXPECT_EQ(host.app().window("chat"), nullptr);
    EXPECT_FALSE(window->hide().ok());
    // A second destroy of the same window fails too.
    EXPECT_FALSE(window->destroy().ok());
    // A destroyed window's label is free again.
    EXPECT_NE(host.open("chat", "index.html"), nullptr);
}

TEST_F(WindowOperations, ALabelCanBeBuiltOnlyOnce) {
    host.open("main", "index.html");
    platform::WindowEntry again;
    again.label = "main";
    again.page = "index.html";
    // A second window with a label still in use is refused.
    EXPECT_FALSE(host.app().create_window(again).ok());
}

} // namespace
} // namespace pebblewick::gtk
