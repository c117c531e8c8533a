/*
 * Tests the start, availability and overlay-status parts of the local game on a LocalGameRig.
 * Start rows vary readiness, playing, the read at which focus mode comes on and a failing capture,
 * then check the answer code, whether the capture started (both its log line and the capturing
 * flag) and every stderr line. Availability is followed through readiness, visibility, focus mode
 * and network mode, and overlay status is checked for its caller guard and for keeping the new
 * readiness when its event fails.
 */
#include "local_game/local_commands.hpp"
#include "local_game_test_support.hpp"

#include <gtest/gtest.h>

namespace pebblewick::testing {
namespace {

struct StartCase {
    std::string description;
    bool ready = true;
    bool playing = false;
    // Focus mode comes on at this read of the command (0: stays off).
    int focus_mode_at_read = 0;
    bool capture_fails = false;
    std::string code = "ok";
    bool capture_started = false;
    // Expected log lines that start with "stderr "; a row with none expects no stderr output at
    // all.
    std::vector<std::string> stderr_lines = {};
};

std::vector<StartCase> start_cases() {
    return {
        {.description = "available and idle starts the capture", .capture_started = true},
        {.description = "already playing starts nothing", .playing = true},
        {.description = "unavailable", .ready = false, .code = "PLAY_UNAVAILABLE"},
        {.description = "focus mode that came on after the first look starts nothing and says so",
         .focus_mode_at_read = 2,
         .code = "PLAY_UNAVAILABLE"},
        {.description = "a capture that cannot start",
         .capture_fails = true,
         .code = "PLAY_UNAVAILABLE",
         .stderr_lines = {"stderr Could not start PLAY: no capture thread"}},
    };
}

class LocalStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(LocalStartTest, StartsTheCaptureOnlyWhenPlayCanRun) {
    const auto& test = GetParam();
    LocalGameRig rig;
    if (test.ready) {
        rig.report_ready();
    }
    rig.session.playing.store(test.playing);
    // With 2, the first focus-mode read sees it off and a later read in the same start sees it on,
    // so the start answers PLAY_UNAVAILABLE without starting the capture.
    rig.focus.turns_on_at_read = test.focus_mode_at_read;
    if (test.capture_fails) {
        rig.log.fail("capture start");
    }

    EXPECT_EQ(code_of(local_game::local_start(rig.game)), test.code);

    EXPECT_EQ(rig.logged("capture start"), test.capture_started);
    EXPECT_EQ(rig.session.capturing.load(), test.capture_started);
    std::vector<std::string> stderr_lines;
    // Only entries starting with "stderr " are compared, e.g. the failing-capture row expects
    // exactly the "Could not start PLAY" line.
    for (const auto& entry : rig.log.entries()) {
        if (entry.starts_with("stderr ")) {
            stderr_lines.push_back(entry);
        }
    }
    EXPECT_EQ(stderr_lines, test.stderr_lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalStartTest, ::testing::ValuesIn(start_cases()),
                         [](const auto& row) { return as_test_name(row.param.description); });

TEST(LocalAvailable, FollowsReadinessVisibilityFocusModeAndNetwork) {
    LocalGameRig rig;
    // The answer is JSON; get<bool> pulls out the flag.
    const auto available = [&] { return local_game::local_available(rig.game).value().get<bool>(); };

    EXPECT_FALSE(available()) << "nothing is available before the overlay page reports ready";
    rig.report_ready();
    EXPECT_TRUE(available());
    rig.app.fake_window("overlay")->set_shown_by_desktop(false);
    EXPECT_FALSE(available());
    rig.app.fake_window("overlay")->set_shown_by_desktop(true);
    rig.focus.on = true;
    EXPECT_FALSE(available());
    rig.focus.on = false;
    rig.set_network_mode("offline");
    EXPECT_FALSE(available());
    rig.set_network_mode("guest");
    EXPECT_TRUE(available());
}

TEST(LocalOverlayStatus, TellsTheMainPageAndKeepsTheNewReadinessWhenTheEventFails) {
    LocalGameRig rig;
    CommandRegistry commands;
    ASSERT_TRUE(local_game::add_local_commands(commands, rig.game).ok());

    // main calling the overlay-only command is refused, and readiness stays false.
    EXPECT_EQ(code_of(run_command(commands, "main", "local_overlay_status", {{"ready", true}})),
              "OVERLAY_ONLY");
    EXPECT_FALSE(rig.session.overlay_ready.load());

    // The reset event failing gives LOCAL_EVENT_FAILED, yet readiness is already stored as true.
    rig.log.fail("emit main local-reset true");
    EXPECT_EQ(code_of(run_command(commands, "overlay", "local_overlay_status", {{"ready", true}})),
              "LOCAL_EVENT_FAILED");
    EXPECT_TRUE(rig.session.overlay_ready.load());

    EXPECT_EQ(code_of(run_command(commands, "overlay", "local_overlay_status", {{"ready", false}})), "ok");
    EXPECT_TRUE(rig.logged("emit main local-reset false"));
    EXPECT_FALSE(rig.session.overlay_ready.load());
}

} // namespace
} // namespace pebblewick::testing
