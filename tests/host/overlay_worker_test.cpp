/*
 * Drives the overlay worker through show and hide runs queued on the fake pool and checks the
 * steps it logs, the status items it writes, the overlay state and the window's lifetime. show()
 * and hide() request a visibility and execute the one queued run. Other tests start a run with
 * start_next and step the fake main thread and fake clock by hand to reach timeouts and race
 * points. The failure table checks that a failed show stops the overlay, writes one stopped status
 * and leaves nothing mapped, while a failure that cannot be undone or reported ends the process.
 */
#include "overlay/display_change.hpp"
#include "overlay/overlay_status.hpp"
#include "overlay/overlay_steps.hpp"
#include "overlay/overlay_worker.hpp"
#include "overlay_test_support.hpp"

#include <cmath>
#include <limits>

namespace pebblewick {
namespace {

using namespace std::chrono_literals;
using overlay::OverlayState;
using testing::OverlayTest;

// Expected log entries for the three status items a run can write, each prefixed the way the fake
// log records them.
const std::string showing = "status " + std::string(overlay::status::showing);
const std::string hidden = "status " + std::string(overlay::status::hidden);
const std::string stopped = "status " + std::string(overlay::status::stopped);

class OverlayWorkerTest : public OverlayTest {
  protected:
    void show() {
        overlay::request_overlay_visibility(m_overlay, overlay::Visibility::shown);
        run_next();
    }
    void hide() {
        overlay::request_overlay_visibility(m_overlay, overlay::Visibility::hidden);
        run_next();
    }
};

TEST_F(OverlayWorkerTest, ShowHideShowReusesTheWindowWithOneWatch) {
    show();
    EXPECT_TRUE(m_surface.mapped("overlay"));
    hide();
    EXPECT_FALSE(m_surface.mapped("overlay"));
    const auto first_window = overlay_window();
    show();

    EXPECT_EQ(overlay_window(), first_window);
    EXPECT_TRUE(m_surface.mapped("overlay"));
    EXPECT_EQ(count("create overlay"), 1U);
    EXPECT_EQ(count("watch install overlay"), 1U);
    // Placement is logged twice, once per show, while creation and the watch install happen only
    // once: a reused window is placed again on every show.
    EXPECT_EQ(count("overlay place 0,0 1920x1080"), 2U);
    EXPECT_EQ(entries_starting("status "), (std::vector<std::string>{showing, hidden, showing}));
    EXPECT_EQ(state(), OverlayState::shown);
    // The hide run's effects on the modules around the overlay, in order.
    const auto all = m_log.entries();
    // "close chat" marks where the hide run's own steps begin; its neighbours fix the order of
    // drag-region clearing, chat, local play and the reset sent to the main window.
    const auto hide_starts = std::find(all.begin(), all.end(), "close chat");
    ASSERT_NE(hide_starts, all.end());
    EXPECT_EQ(*std::prev(hide_starts), "clear drag regions");
    EXPECT_EQ(*std::next(hide_starts), "stop local play");
    EXPECT_EQ(*std::next(hide_starts, 2), "emit main local-reset false");
}

TEST_F(OverlayWorkerTest, ShowOrdersItsStepsAndNeverActivates) {
    show();
    const auto all = m_log.entries();
    const std::vector<std::string> expected{"create overlay",
                                            "watch install overlay",
                                            "overlay place 0,0 1920x1080",
                                            "overlay focusable false",
                                            "overlay ignore cursor true",
                                            "overlay tool window",
                                            "overlay map",
                                            "refresh local mode",
                                            showing};
    std::vector<std::string> seen;
    // Only entries named in expected are kept, so unrelated lines between the steps are ignored
    // while the relative order of the listed ones must match exactly.
    for (const auto& entry : all) {
        if (std::find(expected.begin(), expected.end(), entry) != expected.end()) {
            seen.push_back(entry);
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(m_surface.owns_focus(*overlay_window()).value());
}

TEST_F(OverlayWorkerTest, HideWhileStoppedAsksForARetry) {
    m_overlay.control.overlay_state = OverlayState::stopped;
    // Calling run_overlay_worker directly skips request_overlay_visibility, so the run finds the
    // state still stopped; it writes the stopped status and sends the main window one local-reset
    // false.
    auto run = on_pool([this] { overlay::run_overlay_worker(m_overlay); });
    finish(run);
    EXPECT_EQ(entries_starting("status "), std::vector<std::string>{stopped});
    EXPECT_EQ(count("emit main local-reset false"), 1U);
}

TEST_F(OverlayWorkerTest, StaleRebuildWaitsUntilTheOldWindowHasLeft) {
    show();
    const auto stale = overlay_window();
    // Marking the window stale and running the resulting stop leaves the overlay stopped with the
    // old window still known.
    m_watch.change(*stale);
    run_next();
    ASSERT_EQ(state(), OverlayState::stopped);

    // From here a destroyed window lingers, so the stale window is still known after the rebuild
    // has asked to destroy it.
    m_surface.set_destroys_linger(true);
    overlay::request_overlay_visibility(m_overlay, overlay::Visibility::shown);
    auto run = m_pool.start_next();
    // The run's destroy request goes through the main thread, which is pumped here until the
    // request shows in the log.
    while (!logged("overlay destroy")) {
        m_app.fake_main_thread().run_pending();
        std::this_thread::yield();
    }
    // Four one-second steps, each taken only once the run is waiting on the clock, show the run
    // keeps polling for the old window without building a new one.
    for (int second = 0; second < 4; ++second) {
        m_clock.await_waiting(1);
        m_clock.advance(1s);
    }
    EXPECT_EQ(count("create overlay"), 1U) << "a new window was built while the stale one was still known";

    m_clock.await_waiting(1);
    // Destroying the stale window directly lets it leave, after which the same run builds and
    // watches a fresh window and clears renderer_failed.
    ASSERT_TRUE(stale->destroy().ok());
    finish(run, 10ms);

    EXPECT_NE(overlay_window(), stale);
    EXPECT_EQ(count("create overlay"), 2U);
    EXPECT_EQ(count("watch install overlay"), 2U);
    EXPECT_FALSE(m_overlay.control.renderer_failed);
    EXPECT_EQ(entries_starting("status ").back(), showing);
}

TEST_F(OverlayWorkerTest, StaleWindowThatNeverLeavesFailsTheShowAndStaysStale) {
    show();
    m_watch.change(*overlay_window());
    run_next();
    m_surface.set_destroys_linger(true);

    // The stale window never leaves this time, so the show gives up with the reason on stderr,
    // builds nothing new, keeps renderer_failed set and ends stopped.
    overlay::request_overlay_visibility(m_overlay, overlay::Visibility::shown);
    run_next(100ms);

    EXPECT_TRUE(logged("stderr Overlay suspended: Stale renderer did not close"));
    EXPECT_EQ(count("create overlay"), 1U);
    EXPECT_TRUE(m_overlay.control.renderer_failed);
    EXPECT_EQ(state(), OverlayState::stopped);
    EXPECT_EQ(entries_starting("status ").back(), stopped);
}

TEST_F(OverlayWorkerTest, ExitDuringAShowRunShowsNothingAndWritesNoStatus) {
    overlay::request_overlay_visibility(m_overlay, overlay::Visibility::shown);
    auto run = m_pool.start_next();
    // Waiting until the run has posted a step to the main thread places the exit store while the
    // run is part-way through its show.
    while (m_app.fake_main_thread().pending() == 0) {
        std::this_thread::yield();
    }
    // What the exit paths do: Exiting is stored directly, from any thread.
    m_overlay.control.overlay_state = OverlayState::exiting;
    finish(run);

    EXPECT_EQ(state(), OverlayState::exiting);
    EXPECT_FALSE(logged("overlay map"));
    EXPECT_FALSE(m_surface.mapped("overlay"));
    // A run interrupted by exiting writes no status item at all, not even stopped.
    EXPECT_TRUE(entries_starting("status ").empty());
    EXPECT_EQ(m_pool.waiting(), 0U);
}

TEST_F(OverlayWorkerTest, RunAfterExitTouchesNothing) {
    overlay::request_overlay_visibility(m_overlay, overlay::Visibility::shown);
    // Exiting is stored before the queued run starts, so the run returns without logging a single
    // step.
    m_overlay.control.overlay_state = OverlayState::exiting;
    run_next();
    EXPECT_TRUE(m_log.entries().empty());
}

TEST_F(OverlayWorkerTest, StalledMainThreadTimesOutAndTheLateStepDoesNothing) {
    overlay::request_overlay_visibility(m_overlay, overlay::Visibility::shown);
    auto run = m_pool.start_next();
    // The main thread is never pumped, so the run's first step cannot complete; five seconds on
    // the fake clock make its wait time out and the run stops the overlay.
    m_clock.await_waiting(1);
    m_clock.advance(5s);
    run.get();

    EXPECT_TRUE(logged("stderr Overlay suspended: timed out waiting on channel"));
    EXPECT_EQ(state(), OverlayState::stopped);
    EXPECT_EQ(entries_starting("status "), std::vector<std::string>{stopped});
    // The one step left on the main thread still runs afterwards, but it creates no window.
    EXPECT_EQ(m_app.fake_main_thread().run_pending(), 1U);
    EXPECT_FALSE(logged("create overlay"));
    EXPECT_EQ(overlay_window(), nullptr);
}

TEST_F(OverlayWorkerTest, PoisonedToggleLockEndsTheApplication) {
    // The guard is released during unwinding while an exception is in flight; the next run must
    // find the lock in that state and end the application with code 1 before creating any window.
    try {
        const auto held = m_overlay.control.toggle_lock.lock();
        throw std::runtime_error("failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
    overlay::request_overlay_visibility(m_overlay, overlay::Visibility::shown);
    run_next();
    EXPECT_EQ(m_app.exit_code(), 1);
    EXPECT_FALSE(logged("create overlay"));
}

// One way to make a show fail: arrange prepares the failure through the fixture, log, surface,
// application or overlay; error is the text expected after "Overlay suspended: ";
// mapped_on_the_way is whether "overlay map" was logged before the failure.
struct ShowFailureCase {
    std::string description;
    std::function<void(testing::OverlayTest&, fake::FakeLog&, fake::FakeOverlaySurface&,
                       fake::FakeApplication&, overlay::Overlay&)>
        arrange;
    std::string error;
    bool mapped_on_the_way;
};

std::vector<ShowFailureCase> show_failure_cases() {
    // Builds an arrange that installs the given primary monitor, so each geometry row only differs
    // in its MonitorInfo.
    const auto monitor = [](platform::MonitorInfo info) {
        return
            [info](auto&, auto&, auto&, fake::FakeApplication& app, auto&) { app.set_primary_monitor(info); };
    };
    return {
        {"flags_missing",
         [](auto&, auto&, fake::FakeOverlaySurface& surface, auto&, auto&) { surface.set_flags_hold(false); },
         "Overlay lacks native click-through or no-activate flags", false},
        {"unfocusable_refused",
         [](auto&, fake::FakeLog& log, auto&, auto&, auto&) { log.fail("overlay focusable false"); },
         "overlay focusable false failed", false},
        {"already_focused",
         [](auto&, auto&, fake::FakeOverlaySurface& surface, auto&, auto&) { surface.set_focused(true); },
         "Overlay unexpectedly owns foreground focus", false},
        {"activated_by_showing",
         [](auto&, auto&, fake::FakeOverlaySurface& surface, auto&, auto&) {
             // This is the only row that maps before failing: the window takes focus when mapped,
             // so the failure appears after "overlay map", and the window must still end unmapped.
             surface.set_takes_focus_when_mapped(true);
         },
         "Overlay could not be shown without activation", true},
        {"placement_refused",
         [](auto&, fake::FakeLog& log, auto&, auto&, auto&) { log.fail("overlay place 0,0 1920x1080"); },
         "overlay place 0,0 1920x1080 failed", false},
        {"no_primary_monitor",
         [](auto&, fake::FakeLog& log, auto&, auto&, auto&) { log.fail("primary monitor"); },
         "no primary monitor", false},
        {"scale_zero", monitor({.position = {0, 0}, .size = {800, 600}, .scale_factor = 0}),
         "Invalid primary monitor geometry or DPI", false},
        {"scale_nan", monitor({.position = {0, 0}, .size = {800, 600}, .scale_factor = std::nan("")}),
         "Invalid primary monitor geometry or DPI", false},
        {"scale_infinite",
         monitor({.position = {0, 0},
                  .size = {800, 600},
                  .scale_factor = std::numeric_limits<double>::infinity()}),
         "Invalid primary monitor geometry or DPI", false},
        {"width_zero", monitor({.position = {0, 0}, .size = {0, 600}, .scale_factor = 1}),
         "Invalid primary monitor geometry or DPI", false},
        {"height_negative", monitor({.position = {0, 0}, .size = {800, -1}, .scale_factor = 1}),
         "Invalid primary monitor geometry or DPI", false},
        {"no_overlay_entry",
         [](auto&, auto&, auto&, auto&, overlay::Overlay& target) { target.settings.entry.reset(); },
         "Missing overlay configuration", false},
        {"window_not_built",
         [](auto&, fake::FakeLog& log, auto&, auto&, auto&) { log.fail("create overlay"); },
         "create overlay failed", false},
    };
}

class ShowFailureTest : public OverlayWorkerTest, public ::testing::WithParamInterface<ShowFailureCase> {};

TEST_P(ShowFailureTest, StopsTheOverlayAndLeavesNothingOnScreen) {
    // The failure is arranged before show(), so it is already in place when the first run
    // executes.
    GetParam().arrange(*this, m_log, m_surface, m_app, m_overlay);
    show();

    EXPECT_TRUE(logged("stderr Overlay suspended: " + GetParam().error));
    EXPECT_EQ(logged("overlay map"), GetParam().mapped_on_the_way);
    EXPECT_FALSE(m_surface.mapped("overlay"));
    EXPECT_EQ(state(), OverlayState::stopped);
    EXPECT_EQ(entries_starting("status "), std::vector<std::string>{stopped});
    EXPECT_FALSE(m_app.exit_code().has_value());
    EXPECT_FALSE(logged("exit now 1"));
}

INSTANTIATE_TEST_SUITE_P(Overlay, ShowFailureTest, ::testing::ValuesIn(show_failure_cases()),
                         [](const auto& row) { return row.param.description; });

TEST_F(OverlayWorkerTest, FailedPresentThatCanBeNeitherHiddenNorDestroyedEndsTheProcess) {
    // The flags check fails the show, and with both hiding and destroying refused the window
    // cannot be removed: the process exits and no status item is written.
    m_surface.set_flags_hold(false);
    m_log.fail("window overlay hide");
    m_log.fail("overlay destroy");
    show();

    EXPECT_TRUE(logged("stderr Overlay suspended: overlay destroy failed"));
    EXPECT_TRUE(logged("stderr Could not remove unsafe overlay: overlay destroy failed"));
    EXPECT_EQ(entries_starting("exit now"), std::vector<std::string>{"exit now 1"});
    EXPECT_TRUE(entries_starting("status ").empty());
}

TEST_F(OverlayWorkerTest, HideThatFallsBackToDestroyKeepsTheOverlayOffScreen) {
    show();
    // The hide run falls back to destroying the window, which is finished by pumping the main
    // thread; the hidden status is still written and the process keeps running.
    m_log.fail("window overlay hide");
    hide();
    m_app.fake_main_thread().run_pending();

    EXPECT_EQ(overlay_window(), nullptr);
    EXPECT_EQ(entries_starting("status ").back(), hidden);
    EXPECT_FALSE(logged("exit now 1"));
}

TEST_F(OverlayWorkerTest, FailureThatCannotBeReportedExitsInOrder) {
    m_surface.set_flags_hold(false);
    // Failing the stopped status item itself leaves the failure unreported; the application is
    // then ended with exit code 1 rather than by an immediate exit.
    m_log.fail(stopped);
    show();

    EXPECT_TRUE(logged("stderr Could not report overlay failure: status item failed"));
    EXPECT_EQ(m_app.exit_code(), 1);
    EXPECT_FALSE(logged("exit now 1"));
}

TEST_F(OverlayWorkerTest, WindowWhoseWatchFailedGetsItOnTheNextShow) {
    // The failed watch install stops the show but keeps the window, so the next show reuses it and
    // installs its watch instead of building another window.
    m_log.fail("watch install overlay");
    show();
    ASSERT_EQ(state(), OverlayState::stopped);
    ASSERT_NE(overlay_window(), nullptr);

    m_log.heal("watch install overlay");
    show();
    EXPECT_EQ(count("create overlay"), 1U);
    EXPECT_EQ(count("watch install overlay"), 1U);
    EXPECT_TRUE(m_watch.is_installed(*overlay_window()));
    EXPECT_EQ(entries_starting("status ").back(), showing);
}

TEST_F(OverlayWorkerTest, ConcealingAWindowThatIsAlreadyGoneSucceeds) {
    show();
    const auto window = overlay_window();
    ASSERT_TRUE(window->destroy().ok());
    // Preset to an error so that ok() can only pass if the pooled call wrote its own result;
    // concealing a window that was already destroyed must succeed.
    Result<void> concealed = error("not run");
    auto run = on_pool([&] { concealed = overlay::conceal_overlay(m_overlay, window); });
    finish(run);
    EXPECT_TRUE(concealed.ok());
}

// One visibility request: before and focus_mode are forced in, hide picks the requested
// visibility, after is the state right after the request, and starts_run is whether exactly one
// run was queued.
struct RequestCase {
    std::string description;
    OverlayState before;
    bool focus_mode;
    bool hide;
    OverlayState after;
    bool starts_run;
};

// Focus mode refuses a show, leaving it hidden with no run, but never refuses a hide; a show while
// already shown still queues a run, and exiting refuses both.
std::vector<RequestCase> request_cases() {
    return {
        {"show_from_hidden", OverlayState::hidden, false, false, OverlayState::shown, true},
        {"show_from_stopped", OverlayState::stopped, false, false, OverlayState::shown, true},
        {"show_again", OverlayState::shown, false, false, OverlayState::shown, true},
        {"show_in_focus_mode", OverlayState::hidden, true, false, OverlayState::hidden, false},
        {"show_while_exiting", OverlayState::exiting, false, false, OverlayState::exiting, false},
        {"hide_from_shown", OverlayState::shown, false, true, OverlayState::hidden, true},
        {"hide_in_focus_mode", OverlayState::shown, true, true, OverlayState::hidden, true},
        {"hide_while_exiting", OverlayState::exiting, false, true, OverlayState::exiting, false},
    };
}

class RequestTest : public OverlayWorkerTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestTest, ChangesTheWantedStateAndStartsOneRun) {
    const auto& param = GetParam();
    m_overlay.control.overlay_state = param.before;
    m_overlay.control.focus_mode = param.focus_mode;
    overlay::request_overlay_visibility(m_overlay, param.hide ? overlay::Visibility::hidden
                                                              : overlay::Visibility::shown);

    EXPECT_EQ(state(), param.after);
    EXPECT_EQ(m_pool.waiting(), param.starts_run ? 1U : 0U);
    // Drag regions are cleared synchronously inside the request, and only when hiding is
    // requested, even though exiting then queues no run.
    EXPECT_EQ(logged("clear drag regions"), param.hide);
}

INSTANTIATE_TEST_SUITE_P(Overlay, RequestTest, ::testing::ValuesIn(request_cases()),
                         [](const auto& row) { return row.param.description; });

TEST(OverlayStateTest, NoWriterReplacesExiting) {
    // For every other state, both the plain and the conditional state change return false and
    // leave exiting in place.
    for (const auto wanted : {OverlayState::shown, OverlayState::hidden, OverlayState::stopped}) {
        std::atomic<OverlayState> state{OverlayState::exiting};
        EXPECT_FALSE(overlay::change_overlay_state(state, wanted));
        EXPECT_FALSE(overlay::change_overlay_state_from(state, OverlayState::exiting, wanted));
        EXPECT_EQ(state.load(), OverlayState::exiting);
    }
}

} // namespace
} // namespace pebblewick
