/*
 * Tests how the local game reacts to window events and how stop_local_play behaves. Focus-loss
 * rows check that play stops (a stop to the overlay and a false reset to main) only when main
 * loses focus to another window or its foreground cannot be read, while neither the capture nor
 * the chat editor is open. Overlay lifecycle tests follow readiness across destroy and rebuild,
 * including a late destroy of an old window, and a race test runs starts against stops on four
 * threads to check that the capturing flag ends up matching a tracked capture.
 */
#include "local_game/local_reset.hpp"
#include "local_game/local_window_event.hpp"
#include "local_game/stop_local_play.hpp"
#include "local_game_test_support.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace pebblewick::testing {
namespace {

using platform::WindowEvent;
using platform::WindowEventKind;

const std::string stop_entry = R"(emit overlay local-input "stop")";

// The defaults describe main losing focus to another window with no capture or chat open; stops is
// the expected outcome.
struct FocusLossCase {
    std::string description;
    std::string window = "main";
    bool focused = false;
    std::string foreground = "elsewhere";
    bool unreadable = false;
    bool capturing = false;
    bool chat_open = false;
    bool stops = false;
};

std::vector<FocusLossCase> focus_loss_cases() {
    return {
        {.description = "main left for another window", .stops = true},
        {.description = "main whose handle cannot be read",
         .foreground = "main",
         .unreadable = true,
         .stops = true},
        {.description = "main still in front", .foreground = "main"},
        {.description = "main left while the capture runs", .capturing = true},
        {.description = "main left for the chat editor", .chat_open = true},
        {.description = "main gaining focus", .focused = true},
        {.description = "the overlay losing focus", .window = "overlay"},
    };
}

class LocalFocusLossTest : public ::testing::TestWithParam<FocusLossCase> {};

TEST_P(LocalFocusLossTest, StopsPlayOnlyWhenMainIsLeftWithoutCaptureOrChat) {
    const auto& test = GetParam();
    LocalGameRig rig;
    rig.app.set_foreground(test.foreground);
    if (test.unreadable) {
        // Failing the foreground query of the event's window makes it unreadable, which counts as
        // main having been left.
        rig.log.fail(std::string("window ") + test.window + " is_foreground");
    }
    rig.session.capturing.store(test.capturing);
    rig.chat.is_open = test.chat_open;

    local_game::handle_local_window_event(rig.game, *rig.app.window(test.window),
                                          WindowEvent::focus_changed(test.focused));

    EXPECT_EQ(rig.logged(stop_entry), test.stops);
    // A stop also sends main a false reset, so both lines appear or neither does.
    EXPECT_EQ(rig.logged("emit main local-reset false"), test.stops);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalFocusLossTest, ::testing::ValuesIn(focus_loss_cases()),
                         [](const auto& row) { return as_test_name(row.param.description); });

TEST(LocalOverlayLifecycle, DestroyedSendsFalseAndTheRebuiltOverlayOffersPlayAgain) {
    LocalGameRig rig;
    rig.report_ready();
    const auto old_overlay = rig.app.window("overlay");

    // Destroying the overlay clears readiness and sends exactly one false reset to main, with no
    // stop.
    local_game::handle_local_window_event(rig.game, *old_overlay, WindowEvent(WindowEventKind::destroyed));
    EXPECT_FALSE(rig.session.overlay_ready.load());
    EXPECT_EQ(rig.log.entries(), std::vector<std::string>{"emit main local-reset false"});

    rig.rebuild("overlay");
    // The rebuilt window reports ready, and only then does refresh_local_mode send a true reset.
    rig.report_ready();
    rig.log.clear();
    local_game::refresh_local_mode(rig.game);
    EXPECT_EQ(rig.log.entries(), std::vector<std::string>{"emit main local-reset true"});
}

TEST(LocalOverlayLifecycle, LateDestroyedOfAnOldWindowKeepsTheNewWindowsReadiness) {
    LocalGameRig rig;
    // The old handle is kept so its destroyed event can arrive after the rebuilt window has
    // reported ready; readiness then stays true and nothing is emitted.
    const auto old_overlay = rig.app.window("overlay");
    rig.report_ready();
    rig.rebuild("overlay");
    rig.report_ready();
    rig.log.clear();

    local_game::handle_local_window_event(rig.game, *old_overlay, WindowEvent(WindowEventKind::destroyed));

    EXPECT_TRUE(rig.session.overlay_ready.load());
    EXPECT_TRUE(rig.log.entries().empty());
}

TEST(LocalOverlayLifecycle, OtherEventsChangeNothing) {
    LocalGameRig rig;
    rig.report_ready();
    // A destroyed main and a close request on the overlay leave readiness true and emit nothing.
    local_game::handle_local_window_event(rig.game, *rig.app.window("main"),
                                          WindowEvent(WindowEventKind::destroyed));
    local_game::handle_local_window_event(rig.game, *rig.app.window("overlay"),
                                          WindowEvent(WindowEventKind::close_requested));
    EXPECT_TRUE(rig.session.overlay_ready.load());
    EXPECT_TRUE(rig.log.entries().empty());
}

TEST(RefreshLocalMode, SendsTheWholeAvailabilityNotReadinessAlone) {
    LocalGameRig rig;
    rig.report_ready();
    // Focus mode is on even though the overlay is ready, so the reset carries false.
    rig.focus.on = true;

    local_game::refresh_local_mode(rig.game);

    EXPECT_EQ(rig.log.entries(), std::vector<std::string>{"emit main local-reset false"});
}

TEST(StopLocalPlay, ClearsTheFlagsStopsTheCaptureAndTellsBothPagesEvenWhenAnEventFails) {
    LocalGameRig rig;
    rig.report_ready();
    rig.session.playing.store(true);
    rig.session.capturing.store(true);
    // The stop event fails; the expected log still shows the capture stop, the failure on stderr
    // and a true reset to main, so the other steps still run.
    rig.log.fail(stop_entry);

    local_game::stop_local_play(rig.game);

    EXPECT_FALSE(rig.session.playing.load());
    EXPECT_FALSE(rig.session.capturing.load());
    EXPECT_EQ(rig.log.entries(),
              (std::vector<std::string>{"capture stop", "stderr Local stop failed: " + stop_entry + " failed",
                                        "emit main local-reset true"}));
}

// The real capture start clears `capturing` again only on failure; a stop that ran its capture
// stop after a concurrent start set the flag would leave `capturing` claiming a dead capture.
class TrackingCapture {
  public:
    explicit TrackingCapture(local_game::LocalSession& session) : m_session(session) {}

    // Marks the capture running and sets capturing, as a successful real start does.
    [[nodiscard]] Result<void> start() {
        m_running.store(true);
        m_session.capturing.store(true);
        return {};
    }
    // Records any stop that ran while capturing was still set.
    void stop() {
        if (m_session.capturing.load()) {
            m_stopped_a_flagged_capture.store(true);
        }
        m_running.store(false);
    }

    [[nodiscard]] bool running() const { return m_running.load(); }
    [[nodiscard]] bool stopped_a_flagged_capture() const { return m_stopped_a_flagged_capture.load(); }

  private:
    local_game::LocalSession& m_session;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopped_a_flagged_capture{false};
};

TEST(StopLocalPlay, RacingCaptureStartsLeaveTheFlagMatchingTheCapture) {
    LocalGameRig rig;
    TrackingCapture capture(rig.session);
    local_game::LocalGame game{
        .app = rig.app,
        .events = rig.app.events(),
        .session = rig.session,
        .network = rig.network,
        .chat = rig.chat,
        .neighbours = {
            .focus_mode_on = [] { return false; },
            .start_key_capture = [&capture] { return capture.start(); },
            .stop_key_capture = [&capture] { capture.stop(); },
            .play_began = [] {},
        },
    };
    // Threads 0 and 2 start the capture and threads 1 and 3 stop play, each 2000 times, so starts
    // and stops interleave.
    constexpr int rounds = 2000;

    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&game, starter = thread % 2 == 0] {
            for (int round = 0; round < rounds; ++round) {
                if (starter) {
                    static_cast<void>(local_game::start_local_capture(game));
                } else {
                    local_game::stop_local_play(game);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }

    // Every stop must have come after capturing was cleared, and at the end the flag must equal
    // whether the tracker says the capture runs.
    EXPECT_FALSE(capture.stopped_a_flagged_capture());
    EXPECT_EQ(rig.session.capturing.load(), capture.running());
    EXPECT_FALSE(rig.session.playing.load());
}

} // namespace
} // namespace pebblewick::testing
