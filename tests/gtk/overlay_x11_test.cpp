// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
// clang-format on
#include "app/app_config.hpp"
#include "app/embedded_assets.hpp"
#include "gtk_test_support.hpp"
#include "kept_menu_items.hpp"
#include "overlay/display_change.hpp"
#include "overlay/overlay_status.hpp"
#include "overlay/overlay_worker.hpp"
#include "platform/gtk/desktop_watch_x11.hpp"
#include "platform/gtk/gtk_host_application.hpp"
#include "platform/gtk/overlay_surface_x11.hpp"
#include "platform/steady_clock.hpp"
#include "support/task_pool.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gdk/gdkx.h>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace pebblewick {
namespace {

using gtk::testing_support::pump_until;
using gtk::testing_support::remove_test_folder;
using overlay::OverlayState;

// Records the exit code instead of ending the process. A value of -1 means exit_now was never
// called.
class RecordingImmediateExit final : public platform::ImmediateExit {
  public:
    void exit_now(int code) override { m_code = code; }
    std::atomic<int> m_code{-1};
};

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // viewable stays false in the default returned when the attributes cannot be read.
    bool viewable = false;
};

class OverlayX11Test : public ::testing::Test {
  protected:
    OverlayX11Test() {
        // The process id in the folder name keeps the folders of concurrent runs apart.
        m_folder =
            std::filesystem::temp_directory_path() / ("pebblewick-overlay-x11-" + std::to_string(::getpid()));
        auto config = build_app_config(embedded_asset_table(), embedded_app_icon());
        EXPECT_TRUE(config.ok());
        m_entry = *find_window_entry(config.value(), "overlay");
        m_app = std::make_unique<gtk::GtkHostApplication>(
            config.value().platform, gtk::WebFolders{.data = m_folder / "data", .cache = m_folder / "cache"},
            [](platform::Application&, platform::PageMessage, std::unique_ptr<platform::CommandReply> reply) {
                // Every command from a page is rejected with a JSON string. These tests send none.
                reply->reject("\"no commands here\"");
            },
            [this](platform::Application&, platform::Window& window, platform::WindowEvent& event) {
                // Window events go to the overlay. m_overlay is assigned later in this
                // constructor, and the lambda only dereferences it when an event arrives.
                overlay::handle_overlay_window_event(*m_overlay, window, event);
            },
            [] {});
        m_surface = std::make_unique<gtk::X11OverlaySurface>(m_app->main_thread());
        m_overlay = std::make_unique<overlay::Overlay>(
            overlay::OverlayPlatform{
                .app = *m_app,
                .events = m_app->events(),
                .clock = m_clock,
                .spawn_blocking =
                    [this](std::function<void()> task) {
                        // The start is counted before spawning and the finish after the task
                        // returns. Equal counts therefore mean no blocking run is in flight, and
                        // run_to_end and the destructor wait on exactly that.
                        ++m_runs_started;
                        m_pool.spawn([this, task = std::move(task)] {
                            task();
                            ++m_runs_finished;
                        });
                    },
                .surface = *m_surface,
                .watch = m_watch,
                .immediate_exit = m_immediate_exit,
            },
            overlay::OverlayNeighbours{
                .clear_drag_regions = [] {},
                .close_chat = [] {},
                .stop_local_play = [] {},
                .refresh_local_mode = [] {},
            },
            overlay::OverlaySettings{
                .entry = m_entry,
                .preference_folder = [this]() -> Result<std::filesystem::path> {
                    // Preferences go under the per-process temporary folder.
                    return m_folder / "config";
                },
            },
            overlay::ControlItems{.focus_toggle = m_focus,
                                  .invite_copy = m_invite,
                                  .reduce_effects = m_check,
                                  .status = m_status});
    }

    ~OverlayX11Test() override {
        // Teardown order: wait for blocking runs, destroy the windows, drain the GLib events that
        // destroying them queues, and only then remove the folder.
        pump_until([this] { return m_runs_finished == m_runs_started; });
        m_app->destroy_windows();
        pump_until([] { return !g_main_context_pending(nullptr); });
        remove_test_folder(m_folder);
    }

    bool run_to_end() {
        return pump_until([this] { return m_runs_finished == m_runs_started; });
    }
    void show() {
        overlay::request_overlay_visibility(*m_overlay, overlay::Visibility::shown);
        ASSERT_TRUE(run_to_end());
    }
    // Reads the overlay's state atomically, since blocking runs on pool threads may be changing
    // it.
    [[nodiscard]] OverlayState state() const { return m_overlay->control.overlay_state.load(); }
    [[nodiscard]] Display* display() const { return gdk_x11_get_default_xdisplay(); }
    [[nodiscard]] ::Window x11_window_id() {
        const auto window = m_app->host_window("overlay");
        // Returns 0 when there is no overlay host window.
        return window ? gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(window->gtk_window()))) : 0;
    }
    [[nodiscard]] Geometry geometry(::Window xid) {
        XWindowAttributes attributes{};
        // XSync makes the server handle all earlier requests first, so the attributes reflect
        // them.
        XSync(display(), False);
        if (XGetWindowAttributes(display(), xid, &attributes) == 0) {
            return {};
        }
        return {attributes.x, attributes.y, attributes.width, attributes.height,
                attributes.map_state == IsViewable};
    }
    [[nodiscard]] bool focused(::Window xid) {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display(), &focus, &revert);
        return focus == xid;
    }
    [[nodiscard]] bool composited() { return gdk_screen_is_composited(gdk_screen_get_default()); }

    std::filesystem::path m_folder;
    platform::WindowEntry m_entry;
    std::unique_ptr<gtk::GtkHostApplication> m_app;
    platform::SteadyClock m_clock;
    gtk::X11DesktopWatch m_watch;
    RecordingImmediateExit m_immediate_exit;
    testing::KeptMenuText m_status{std::string(overlay::status::preparing)};
    testing::KeptCheckMark m_check{true};
    testing::KeptCheckMark m_focus{false};
    testing::KeptMenuText m_invite{"링크 복사"};
    std::unique_ptr<gtk::X11OverlaySurface> m_surface;
    std::atomic<int> m_runs_started{0};
    std::atomic<int> m_runs_finished{0};
    std::unique_ptr<overlay::Overlay> m_overlay;
    // Last, so it joins its threads before anything they use goes away.
    TaskPool m_pool{"blocking pool", 4};
};

TEST_F(OverlayX11Test, ShowCoversThePrimaryMonitorWithoutFocusAndLetsClicksThrough) {
    if (!composited()) {
        GTEST_SKIP() << "needs a compositing manager";
    }
    // A plain 1280x800 window at the origin, beneath the overlay, that counts the button presses
    // it receives.
    GtkWidget* below = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(below), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(below), 1280, 800);
    std::atomic<int> presses{0};
    gtk_widget_add_events(below, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(below, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer count) -> gboolean {
                         ++*static_cast<std::atomic<int>*>(count);
                         return TRUE;
                     }),
                     &presses);
    gtk_widget_show(below);
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(below) != FALSE; }));

    show();
    ASSERT_EQ(state(), OverlayState::shown);
    EXPECT_EQ(m_status.text(), overlay::status::showing);
    const auto xid = x11_window_id();
    const auto placed = geometry(xid);
    // The shown overlay must exactly cover the primary monitor.
    const auto monitor = m_app->primary_monitor().value();
    EXPECT_TRUE(placed.viewable);
    EXPECT_EQ(placed.x, monitor.position.x);
    EXPECT_EQ(placed.y, monitor.position.y);
    EXPECT_EQ(placed.width, monitor.size.width);
    EXPECT_EQ(placed.height, monitor.size.height);
    EXPECT_FALSE(focused(xid));

    // 640,400 is the centre of the 1280x800 window below, which the overlay covers. The press must
    // reach that window, not the overlay.
    ASSERT_EQ(std::system("xdotool mousemove 640 400 click 1"), 0);
    EXPECT_TRUE(pump_until([&] { return presses > 0; })) << "the click did not reach the window below";
    EXPECT_FALSE(focused(xid));
    gtk_widget_destroy(below);
}

TEST_F(OverlayX11Test, FocusOnTheOverlayHidesItAndStops) {
    if (!composited()) {
        GTEST_SKIP() << "needs a compositing manager";
    }
    show();
    const auto xid = x11_window_id();
    // Forces the X input focus onto the overlay, bypassing the overlay's own refusal of focus.
    XSetInputFocus(display(), xid, RevertToParent, CurrentTime);
    XSync(display(), False);
    EXPECT_TRUE(pump_until([&] { return state() == OverlayState::stopped; }));
    EXPECT_TRUE(run_to_end());
    // Once stopped, the overlay's X window is no longer viewable.
    EXPECT_FALSE(geometry(xid).viewable);
    EXPECT_EQ(m_status.text(), overlay::status::stopped);
}

struct DesktopChangeCase {
    std::string description;
    std::function<void(Display*)> change;
    std::function<void(Display*)> undo;
};

void set_work_area(Display* display, long height) {
    // Four CARDINALs: x, y, width and height of the work area. The change writes a height of 760
    // and the undo writes 800.
    const long area[4] = {0, 0, 1280, height};
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WORKAREA", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
    XSync(display, False);
}

// Xvfb refuses the output's mode but changes the screen size: a display change either way.
void resize_screen(const char* size) {
    (void)std::system((std::string("xrandr --fb ") + size + " 2>/dev/null").c_str());
}

std::vector<DesktopChangeCase> desktop_change_cases() {
    return {
        {"work_area", [](Display* display) { set_work_area(display, 760); },
         [](Display* display) { set_work_area(display, 800); }},
        {"screen_size", [](Display*) { resize_screen("1024x768"); },
         [](Display*) { resize_screen("1280x800"); }},
    };
}

class DesktopChangeTest : public OverlayX11Test, public ::testing::WithParamInterface<DesktopChangeCase> {};

TEST_P(DesktopChangeTest, UnmapsAtOnceStopsWithOneRunAndTheNextShowBuildsANewWindow) {
    if (!composited()) {
        GTEST_SKIP() << "needs a compositing manager";
    }
    // The test expects the overlay to unmap at once, stop with exactly one blocking run, and get a
    // new X window on the next show.
    show();
    const auto old_xid = x11_window_id();
    // Taken after show so that only runs caused by the desktop change are counted. Exactly one is
    // expected.
    const int runs_before = m_runs_started;
    GetParam().change(display());

    EXPECT_TRUE(pump_until([&] { return state() == OverlayState::stopped; }));
    EXPECT_FALSE(geometry(old_xid).viewable);
    EXPECT_TRUE(run_to_end());
    // Drains pending GLib events so that any further run a late notice would start is counted
    // before the check.
    pump_until([] { return !g_main_context_pending(nullptr); });
    EXPECT_EQ(m_runs_started - runs_before, 1);
    EXPECT_EQ(m_status.text(), overlay::status::stopped);

    // Restores the desktop and drains its notices before showing again, so they cannot stop the
    // new overlay.
    GetParam().undo(display());
    pump_until([] { return !g_main_context_pending(nullptr); });
    overlay::request_overlay_visibility(*m_overlay, overlay::Visibility::shown);
    ASSERT_TRUE(run_to_end());
    // The next show builds a new X window rather than reusing the unmapped one.
    EXPECT_NE(x11_window_id(), old_xid);
    // The desktop watch is installed again on the new window.
    EXPECT_TRUE(m_watch.is_installed(*m_app->window("overlay")));
}

INSTANTIATE_TEST_SUITE_P(Overlay, DesktopChangeTest, ::testing::ValuesIn(desktop_change_cases()),
                         [](const auto& row) { return row.param.description; });

// The same value written again, as a window manager does when it reconfigures, is no change.
void rewrite_work_area(Display* display) {
    // Reads the whole property, up to 1024 longs, and writes the same items back with the same
    // count, so the content is unchanged.
    const Atom work_area = XInternAtom(display, "_NET_WORKAREA", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, DefaultRootWindow(display), work_area, 0, 1024, False, XA_CARDINAL,
                                 &type, &format, &items, &remaining, &data),
              Success);
    ASSERT_NE(data, nullptr);
    XChangeProperty(display, DefaultRootWindow(display), work_area, XA_CARDINAL, 32, PropModeReplace, data,
                    static_cast<int>(items));
    XFree(data);
    XSync(display, False);
}

TEST_F(OverlayX11Test, NoticesThatChangeNothingKeepTheOverlayShown) {
    if (!composited()) {
        GTEST_SKIP() << "needs a compositing manager";
    }
    show();
    const auto xid = x11_window_id();

    rewrite_work_area(display());
    // Asks openbox to reconfigure, which also produces desktop notices without a real change.
    ASSERT_EQ(std::system("openbox --reconfigure"), 0);
    // Waits 500 ms with a predicate that is never true, so every notice is handled before the
    // state is checked.
    pump_until([] { return false; }, std::chrono::milliseconds(500));

    EXPECT_EQ(state(), OverlayState::shown);
    EXPECT_TRUE(geometry(xid).viewable);
    EXPECT_EQ(m_status.text(), overlay::status::showing);
}

// Ends the compositing manager of this test's display alone (the client that owns the screen's
// compositing selection): other displays on the machine may be running tests of their own.
bool end_compositor(Display* display) {
    // The selection is named per screen, so screen 0 gives _NET_WM_CM_S0.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
    // Returns false when no client owns the selection, meaning there is no compositing manager to
    // end.
    if (owner == None) {
        return false;
    }
    // XKillClient closes the owner's connection to the X server. XSync sends the request at once.
    XKillClient(display, owner);
    XSync(display, False);
    return true;
}

TEST_F(OverlayX11Test, ACompositorThatLeavesTakesTheOverlayOffTheScreenAtOnce) {
    if (!composited()) {
        GTEST_SKIP() << "needs a compositing manager";
    }
    show();
    const auto xid = x11_window_id();

    // Used only for the printed timing; no check rests on it.
    const auto left = std::chrono::steady_clock::now();
    ASSERT_TRUE(end_compositor(display()));
    EXPECT_TRUE(pump_until([&] { return !geometry(xid).viewable; }));
    std::cout << "unmapped "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                       left)
                     .count()
              << " ms after the compositor was told to end\n";
    EXPECT_TRUE(pump_until([&] { return state() == OverlayState::stopped; }));
    EXPECT_TRUE(run_to_end());
    EXPECT_EQ(m_status.text(), overlay::status::stopped);

    // The rest of the session's tests run on a composited desktop again.
    ASSERT_EQ(std::system("xcompmgr >/dev/null 2>&1 &"), 0);
    EXPECT_TRUE(pump_until([&] { return composited(); }));
}

TEST_F(OverlayX11Test, WithoutACompositorTheShowFailsAndNothingIsMapped) {
    // Runs only on a display without a compositing manager.
    if (composited()) {
        GTEST_SKIP() << "runs without a compositing manager (PEBBLEWICK_NO_COMPOSITOR=1)";
    }
    show();
    EXPECT_EQ(state(), OverlayState::stopped);
    EXPECT_EQ(m_status.text(), overlay::status::stopped);
    const auto xid = x11_window_id();
    // The window id is 0 when the failed show left no overlay window. Otherwise the window must
    // not be viewable.
    if (xid != 0) {
        EXPECT_FALSE(geometry(xid).viewable);
    }
}

TEST_F(OverlayX11Test, DestroyOfAWindowThatIsAlreadyGoneSucceeds) {
    // Not skipped without a compositor: the destroy path runs whether or not show succeeded.
    show();
    const auto window = m_app->window("overlay");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->destroy().ok());
    // Destroying through the surface after the window is already destroyed must still report
    // success.
    EXPECT_TRUE(m_surface->request_destroy(*window).ok());
}

} // namespace
} // namespace pebblewick
