/*
 * Exercises the overlay's handling of events from its own window: display changes reported through
 * the watch, and destruction and focus changes delivered through handle_overlay_window_event. Each
 * test starts from a shown overlay and an emptied log via show(). It then checks the surface
 * mapping, the overlay state, renderer_failed and how many worker runs wait in the pool. A display
 * change or a focus gain while shown hides the window at once and leaves one queued run that
 * reports the stopped status. When hiding fails the window is destroyed instead, and when that
 * fails too the process exits with code 1.
 */
#include "overlay/display_change.hpp"
#include "overlay/overlay_status.hpp"
#include "overlay/overlay_worker.hpp"
#include "overlay_test_support.hpp"

namespace pebblewick {
namespace {

using overlay::OverlayState;
using platform::WindowEvent;
using platform::WindowEventKind;

class OverlayWindowEventsTest : public testing::OverlayTest {
  protected:
    // A shown overlay with its window and watch, and a clean log.
    void show() {
        // Running the single queued run brings up the window and its watch; clearing the log
        // afterwards lets each test compare only the entries its own event produces.
        overlay::request_overlay_visibility(m_overlay, overlay::Visibility::shown);
        run_next();
        ASSERT_EQ(state(), OverlayState::shown);
        m_log.clear();
    }
    // Always targets the current overlay window and dereferences it, so it is only used after
    // show() has built one.
    void send(WindowEvent event) {
        overlay::handle_overlay_window_event(m_overlay, *overlay_window(), event);
    }
};

TEST_F(OverlayWindowEventsTest, DisplayChangeWhileShownHidesAtOnceAndStopsWithOneRun) {
    show();
    const auto window = overlay_window();
    // Three changes in a row still leave exactly one waiting run, so a burst of display changes
    // does not queue a run per change.
    for (int burst = 0; burst < 3; ++burst) {
        m_watch.change(*window);
    }

    EXPECT_FALSE(m_surface.mapped("overlay"));
    // renderer_failed is what marks the window stale; the later destroyed event below is ignored
    // because of it.
    EXPECT_TRUE(m_overlay.control.renderer_failed);
    EXPECT_EQ(state(), OverlayState::stopped);
    EXPECT_EQ(m_pool.waiting(), 1U);
    run_all();
    EXPECT_EQ(entries_starting("status "),
              std::vector<std::string>{"status " + std::string(overlay::status::stopped)});

    // Its later destruction is no user's hide.
    send(WindowEvent(WindowEventKind::destroyed));
    EXPECT_EQ(state(), OverlayState::stopped);
    // As in the shown_but_stale destroyed row, a stale window's destruction neither moves the
    // state to hidden nor starts a run.
    EXPECT_EQ(m_pool.waiting(), 0U);
}

// One row per situation in which a display change must not stop the overlay: before is forced into
// overlay_state and placing into control.placing; marks_stale is whether renderer_failed ends up
// set, and also whether the window ends unmapped.
struct DisplayChangeCase {
    std::string description;
    OverlayState before;
    bool placing;
    bool marks_stale;
};

// While placing, a shown overlay ignores the change entirely; in hidden, stopped and exiting the
// window is only marked stale and left unmapped, and the state never changes.
std::vector<DisplayChangeCase> display_change_cases() {
    return {
        {"while_placing", OverlayState::shown, true, false},
        {"while_hidden", OverlayState::hidden, false, true},
        {"while_stopped", OverlayState::stopped, false, true},
        {"while_exiting", OverlayState::exiting, false, true},
    };
}

TEST_F(OverlayWindowEventsTest, ACompositorThatLeavesStopsTheOverlayAndSaysWhy) {
    show();
    // Losing compositing takes the same stop path as a display change but logs a specific reason
    // on stderr.
    m_watch.change(*overlay_window(), platform::DesktopChange::compositing_lost);

    EXPECT_FALSE(m_surface.mapped("overlay"));
    EXPECT_EQ(state(), OverlayState::stopped);
    EXPECT_EQ(
        entries_starting("stderr"),
        std::vector<std::string>{"stderr Overlay suspended: Overlay needs a compositing window manager"});
    run_all();
    EXPECT_EQ(entries_starting("status "),
              std::vector<std::string>{"status " + std::string(overlay::status::stopped)});
}

class QuietDisplayChangeTest : public OverlayWindowEventsTest,
                               public ::testing::WithParamInterface<DisplayChangeCase> {};

TEST_P(QuietDisplayChangeTest, KeepsTheStateAndStartsNoRun) {
    show();
    // The fields are overwritten after show(), so the window and its watch exist while the event
    // arrives in a state that show() itself would not leave behind.
    m_overlay.control.overlay_state = GetParam().before;
    m_overlay.control.placing = GetParam().placing;
    m_watch.change(*overlay_window());

    EXPECT_EQ(m_overlay.control.renderer_failed.load(), GetParam().marks_stale);
    EXPECT_EQ(m_surface.mapped("overlay"), !GetParam().marks_stale);
    EXPECT_EQ(state(), GetParam().before);
    EXPECT_EQ(m_pool.waiting(), 0U);
}

// Each instance is named after its row's description.
INSTANTIATE_TEST_SUITE_P(Overlay, QuietDisplayChangeTest, ::testing::ValuesIn(display_change_cases()),
                         [](const auto& row) { return row.param.description; });

TEST_F(OverlayWindowEventsTest, DisplayChangeDestroysAWindowThatStaysVisible) {
    show();
    // The surface now ignores hiding, so the display change has to fall back to destroying the
    // window; no "exit now 1" shows that the destruction was enough.
    m_surface.set_stays_visible(true);
    m_watch.change(*overlay_window());
    EXPECT_EQ(overlay_window(), nullptr);
    EXPECT_FALSE(logged("exit now 1"));
}

TEST_F(OverlayWindowEventsTest, DisplayChangeEndsTheProcessWhenTheWindowCanNeitherHideNorGo) {
    show();
    m_surface.set_stays_visible(true);
    // With hiding ineffective and destruction failing, nothing can take the window off screen, and
    // exactly one immediate exit with code 1 follows.
    m_log.fail("window overlay destroy");
    m_watch.change(*overlay_window());
    EXPECT_EQ(entries_starting("exit now"), std::vector<std::string>{"exit now 1"});
}

TEST_F(OverlayWindowEventsTest, RebuiltWindowIsWatchedAndTheOldWatchIsGone) {
    show();
    const auto stale = overlay_window();
    // The change stops the overlay and marks the window stale; run_all lets that stop run finish
    // before the new show is requested.
    m_watch.change(*stale);
    run_all();
    overlay::request_overlay_visibility(m_overlay, overlay::Visibility::shown);
    // The stale window leaves on the main thread, which the run polls for on the clock.
    run_next(std::chrono::milliseconds(10));

    ASSERT_NE(overlay_window(), stale);
    EXPECT_TRUE(m_watch.is_installed(*overlay_window()));
    EXPECT_FALSE(m_watch.is_installed(*stale));
    EXPECT_EQ(count("watch install overlay"), 1U);
}

// One row per state a destroyed event can arrive in: before and stale are forced in, after is the
// expected state, and hides is whether the event counted as a user hide and queued a run.
struct DestroyedCase {
    std::string description;
    OverlayState before;
    bool stale;
    OverlayState after;
    bool hides;
};

// Only the first row counts as a user hide; the same shown state with renderer_failed set, and
// every other state, stay as they were.
std::vector<DestroyedCase> destroyed_cases() {
    return {
        {"shown_is_a_user_hide", OverlayState::shown, false, OverlayState::hidden, true},
        {"shown_but_stale", OverlayState::shown, true, OverlayState::shown, false},
        {"hidden", OverlayState::hidden, false, OverlayState::hidden, false},
        {"stopped", OverlayState::stopped, false, OverlayState::stopped, false},
        {"exiting", OverlayState::exiting, false, OverlayState::exiting, false},
    };
}

class DestroyedTest : public OverlayWindowEventsTest, public ::testing::WithParamInterface<DestroyedCase> {};

TEST_P(DestroyedTest, CountsAsAHideOnlyWhenShownAndNotStale) {
    show();
    m_overlay.control.overlay_state = GetParam().before;
    m_overlay.control.renderer_failed = GetParam().stale;
    send(WindowEvent(WindowEventKind::destroyed));

    EXPECT_EQ(state(), GetParam().after);
    EXPECT_EQ(m_pool.waiting(), GetParam().hides ? 1U : 0U);
    // Only a counted hide has a run to finish, and that run must write exactly one hidden status.
    if (GetParam().hides) {
        run_all();
        EXPECT_EQ(entries_starting("status "),
                  std::vector<std::string>{"status " + std::string(overlay::status::hidden)});
    }
}

INSTANTIATE_TEST_SUITE_P(Overlay, DestroyedTest, ::testing::ValuesIn(destroyed_cases()),
                         [](const auto& row) { return row.param.description; });

TEST_F(OverlayWindowEventsTest, FocusHidesAtOnceAndStops) {
    show();
    send(WindowEvent::focus_changed(true));

    // The whole log is exactly these three steps in this order, so the drag regions are cleared
    // before the window is hidden and unmapped, all before any run is executed.
    EXPECT_EQ(m_log.entries(),
              (std::vector<std::string>{"clear drag regions", "window overlay hide", "overlay unmap"}));
    EXPECT_EQ(state(), OverlayState::stopped);
    EXPECT_EQ(m_pool.waiting(), 1U);
}

TEST_F(OverlayWindowEventsTest, FocusWhileExitingOnlyHides) {
    show();
    // Exiting is never replaced, so a focus gain then only takes the window off screen and queues
    // nothing.
    m_overlay.control.overlay_state = OverlayState::exiting;
    send(WindowEvent::focus_changed(true));

    EXPECT_FALSE(m_surface.mapped("overlay"));
    EXPECT_EQ(state(), OverlayState::exiting);
    EXPECT_EQ(m_pool.waiting(), 0U);
}

TEST_F(OverlayWindowEventsTest, FocusThatCannotHideDestroysTheWindow) {
    show();
    // With hiding refused, the focus handler falls back to destroying the window; pending
    // main-thread tasks are run so the destruction has completed before the window is checked.
    m_log.fail("window overlay hide");
    send(WindowEvent::focus_changed(true));
    m_app.fake_main_thread().run_pending();

    EXPECT_EQ(overlay_window(), nullptr);
    EXPECT_FALSE(logged("exit now 1"));
}

TEST_F(OverlayWindowEventsTest, FocusThatCanNeitherHideNorDestroyEndsTheProcess) {
    show();
    // Failing the unmap and then the destruction leaves the focused window on screen, which is
    // logged with the destroy error and ends the process.
    m_log.fail("overlay unmap");
    m_log.fail("overlay destroy");
    send(WindowEvent::focus_changed(true));

    EXPECT_TRUE(logged("stderr Could not remove focused overlay: overlay destroy failed"));
    EXPECT_EQ(entries_starting("exit now"), std::vector<std::string>{"exit now 1"});
}

TEST_F(OverlayWindowEventsTest, OtherEventsAndOtherWindowsChangeNothing) {
    show();
    // A focus loss and a close request on the overlay window are both ignored.
    send(WindowEvent::focus_changed(false));
    send(WindowEvent(WindowEventKind::close_requested));
    platform::WindowEntry main_entry;
    main_entry.label = "main";
    const auto main_window = m_app.create_window(main_entry);
    ASSERT_TRUE(main_window.ok());
    // The log is cleared after the main window exists, so the entries from its creation are not
    // counted against the events sent to it.
    m_log.clear();
    overlay::handle_overlay_window_event(m_overlay, *main_window.value(), WindowEvent::focus_changed(true));
    overlay::handle_overlay_window_event(m_overlay, *main_window.value(),
                                         WindowEvent(WindowEventKind::destroyed));

    EXPECT_TRUE(m_log.entries().empty());
    EXPECT_EQ(state(), OverlayState::shown);
    EXPECT_EQ(m_pool.waiting(), 0U);
}

} // namespace
} // namespace pebblewick
