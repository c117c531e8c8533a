/*
 * Tests the game keyboard capture on a KeyboardRig whose fake capture records grabs, sessions and
 * the keys it lets through to the focused program. Reports, stops and diagnostics all land in the
 * rig's log. Keys are typed into the fake, and the test waits on a logged report before it checks
 * the log and the passed keys. Held threads, paused deliveries and racing starts test start, stop
 * and close ordering across threads. The failure cases check that any failure is written out and
 * ends play.
 */
#include "keyboard_test_support.hpp"

#include <future>
#include <stdexcept>
#include <thread>

namespace pebblewick::testing {
namespace {

using platform::KeyRecord;

// escape and slash build records flagged as those keys instead of named ones; the capture and
// names_passed tell them apart by the flags.
KeyRecord escape(bool down) {
    KeyRecord record;
    record.down = down;
    record.escape = true;
    return record;
}
KeyRecord slash(bool down) {
    KeyRecord record;
    record.down = down;
    record.slash = true;
    return record;
}

// Lists what the fake let through to the focused program as "Name down" or "Name up", with the
// escape and slash flags taking precedence over the name.
std::vector<std::string> names_passed(const fake::FakeKeyCapture& capture) {
    std::vector<std::string> passed;
    for (const auto& record : capture.focused_program_keys()) {
        passed.push_back((record.escape  ? "Escape"
                          : record.slash ? "Slash"
                                         : record.name) +
                         (record.down ? " down" : " up"));
    }
    return passed;
}

TEST(KeyboardCapture, AHeldBoundKeyIsReportedOncePerPressAndHiddenFromOtherPrograms) {
    KeyboardRig rig;
    rig.begin_play();
    // Three downs without a release stand for key repeat; only the first is reported.
    for (int repeat = 0; repeat < 3; ++repeat) {
        rig.capture.type(key("KeyZ", true));
    }
    rig.capture.type(key("KeyZ", false));
    ASSERT_TRUE(rig.wait_logged(local_key("KeyZ", false)));
    EXPECT_EQ(rig.count(local_key("KeyZ", true)), 1);
    // The release reaches the focused program: the capture gives the keyboard back at the press.
    EXPECT_EQ(names_passed(rig.capture), (std::vector<std::string>{"KeyZ up"}));
}

TEST(KeyboardCapture, UnboundKeysAndCtrlZReachTheFocusedProgramUnreported) {
    KeyboardRig rig;
    rig.begin_play();
    KeyRecord ctrl_z = key("KeyZ", true);
    ctrl_z.modifier = true;
    rig.capture.type(key("KeyQ", true));
    rig.capture.type(ctrl_z);
    rig.capture.type(key("KeyZ", false));
    // KeyX is bound, so waiting for its report shows the earlier keys were handled. The modifier
    // lets the Z press pass, and its release passes with it.
    rig.capture.type(key("KeyX", true));
    ASSERT_TRUE(rig.wait_logged(local_key("KeyX", true)));
    EXPECT_FALSE(rig.logged(local_key("KeyZ", true)));
    EXPECT_FALSE(rig.logged(local_key("KeyZ", false)));
    EXPECT_EQ(names_passed(rig.capture), (std::vector<std::string>{"KeyQ down", "KeyZ down", "KeyZ up"}));
}

TEST(KeyboardCapture, TheKeysAreTakenOnlyOncePlayBegins) {
    KeyboardRig rig;
    rig.capture.type(key("KeyZ", true));
    // Capturing is set at once and local play is reported, but nothing is grabbed while playing is
    // false.
    ASSERT_TRUE(keyboard::start_key_capture(rig.keys).ok());
    EXPECT_TRUE(rig.session.capturing.load());
    ASSERT_TRUE(rig.wait_logged(local_play));
    EXPECT_TRUE(rig.capture.grabs().empty());
    rig.session.playing.exchange(true);
    // With playing set, a refresh grabs the bound keys and Escape, and not Slash, since the rig is
    // not in a room.
    keyboard::refresh_key_grabs(rig.keys);
    ASSERT_TRUE(eventually([&] { return !rig.capture.grabs().empty(); }));
    const auto grabs = rig.capture.grabs().front();
    EXPECT_EQ(grabs.names,
              (std::vector<std::string>{"ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX"}));
    EXPECT_TRUE(grabs.escape);
    EXPECT_FALSE(grabs.slash);
    // Pressed before the capture: its release passes and is not reported.
    rig.capture.type(key("KeyZ", false));
    rig.capture.type(key("KeyX", true));
    ASSERT_TRUE(rig.wait_logged(local_key("KeyX", true)));
    // Neither half of the Z press begun before the capture is reported; both halves reach the
    // focused program.
    EXPECT_EQ(rig.count(local_key("KeyZ", true)) + rig.count(local_key("KeyZ", false)), 0);
    EXPECT_EQ(names_passed(rig.capture), (std::vector<std::string>{"KeyZ down", "KeyZ up"}));
}

TEST(KeyboardCapture, EscapeEndsPlayAndTheCaptureGivesTheKeysBack) {
    KeyboardRig rig;
    rig.begin_play();
    rig.capture.type(escape(true));
    ASSERT_TRUE(rig.wait_logged("stop_local_play"));
    // Waiting for every session to close before the release is what lets the Escape release reach
    // the focused program.
    ASSERT_TRUE(rig.capture.wait_until_all_closed());
    rig.capture.type(escape(false));
    EXPECT_FALSE(rig.session.capturing.load());
    EXPECT_EQ(rig.count("stop_local_play"), 1);
    EXPECT_EQ(names_passed(rig.capture), (std::vector<std::string>{"Escape up"}));
    for (const auto& entry : rig.log.entries()) {
        EXPECT_EQ(entry.find("local-key"), std::string::npos) << entry;
    }
}

TEST(KeyboardCapture, SlashInARoomEndsPlayAndAsksForChat) {
    KeyboardRig rig;
    rig.set_in_room();
    rig.capture.set_active_window(42);
    rig.begin_play();
    EXPECT_TRUE(rig.capture.grabs().front().slash);
    // A shifted Slash does not ask for chat: it and its release pass through. Only the third,
    // unshifted press stops play and asks for chat.
    KeyRecord shifted = slash(true);
    shifted.shift = true;
    rig.capture.type(shifted);
    rig.capture.type(slash(false));
    rig.capture.type(slash(true));
    ASSERT_TRUE(rig.wait_logged("emit main chat-request null"));
    const auto entries = rig.log.entries();
    EXPECT_LT(std::find(entries.begin(), entries.end(), "stop_local_play"),
              std::find(entries.begin(), entries.end(), "emit main chat-request null"));
    EXPECT_TRUE(rig.chat.requested.load());
    // The window made active before play is what chat records as the previous foreground.
    EXPECT_EQ(*rig.chat.previous_foreground.lock().value(), std::optional<std::uint64_t>(42));
    EXPECT_EQ(names_passed(rig.capture), (std::vector<std::string>{"Slash down", "Slash up"}));
}

TEST(KeyboardCapture, SlashOutsideARoomIsAnOrdinaryKey) {
    KeyboardRig rig;
    rig.begin_play();
    EXPECT_FALSE(rig.capture.grabs().front().slash);
    rig.capture.type(slash(true));
    rig.capture.type(key("KeyX", true));
    ASSERT_TRUE(rig.wait_logged(local_key("KeyX", true)));
    EXPECT_FALSE(rig.logged("emit main chat-request null"));
    EXPECT_FALSE(rig.logged("stop_local_play"));
    EXPECT_EQ(names_passed(rig.capture), (std::vector<std::string>{"Slash down"}));
}

TEST(KeyboardCapture, TheBindingsOfACaptureAreThoseOfItsStart) {
    KeyboardRig rig;
    rig.begin_play();
    // Changing a binding mid-capture: the running capture still reports KeyZ and ignores KeyJ.
    // Only a capture started after a stop and a full close picks up KeyJ.
    rig.controls.settings.lock().value()->keys[4] = "KeyJ";
    rig.capture.type(key("KeyJ", true));
    rig.capture.type(key("KeyZ", true));
    ASSERT_TRUE(rig.wait_logged(local_key("KeyZ", true)));
    EXPECT_FALSE(rig.logged(local_key("KeyJ", true)));
    rig.capture.type(key("KeyZ", false));
    ASSERT_TRUE(rig.wait_logged(local_key("KeyZ", false)));

    keyboard::stop_key_capture(rig.keys);
    rig.session.playing.exchange(false);
    ASSERT_TRUE(rig.capture.wait_until_all_closed());
    rig.begin_play();
    rig.capture.type(key("KeyJ", true));
    EXPECT_TRUE(rig.wait_logged(local_key("KeyJ", true)));
}

TEST(KeyboardCapture, OnlyTheNewestOfTwoStartingThreadsReports) {
    KeyboardRig rig;
    // hold_threads keeps spawned capture threads from running until release_threads, so both
    // starts happen before either thread runs.
    rig.hold_threads = true;
    ASSERT_TRUE(keyboard::start_key_capture(rig.keys).ok());
    ASSERT_TRUE(keyboard::start_key_capture(rig.keys).ok());
    rig.release_threads();
    ASSERT_TRUE(rig.wait_logged(local_play));
    ASSERT_TRUE(eventually([&] { return rig.capture.open_sessions() == 1; }));
    // One play report and no stop, so the older thread neither reports nor ends the newer one's
    // play.
    EXPECT_EQ(rig.count(local_play), 1);
    EXPECT_FALSE(rig.logged("stop_local_play"));
    EXPECT_TRUE(rig.session.capturing.load());
}

TEST(KeyboardCapture, AThreadStoppedBeforeItStartedUpSaysNothing) {
    KeyboardRig rig;
    rig.hold_threads = true;
    ASSERT_TRUE(keyboard::start_key_capture(rig.keys).ok());
    keyboard::stop_key_capture(rig.keys);
    EXPECT_FALSE(rig.session.capturing.load());
    rig.release_threads();
    ASSERT_TRUE(rig.capture.wait_until_all_closed());
    // Not even local play is reported, since the stop came before the thread ran.
    EXPECT_EQ(rig.log.entries(), std::vector<std::string>{});
}

// The owner of the parts waits on this before it lets them go; a thread that has not even run yet
// will still reach them.
TEST(KeyboardCapture, WaitingForCaptureThreadsLastsUntilEveryStartedOneHasFinished) {
    KeyboardRig rig;
    rig.hold_threads = true;
    ASSERT_TRUE(keyboard::start_key_capture(rig.keys).ok());
    keyboard::stop_key_capture(rig.keys);
    // A held thread that has not run still counts, so a short wait gives up and returns false.
    EXPECT_FALSE(keyboard::wait_for_capture_threads(rig.threads, std::chrono::milliseconds(20)));
    rig.release_threads();
    EXPECT_TRUE(keyboard::wait_for_capture_threads(rig.threads, std::chrono::seconds(5)));

    // A start whose spawn fails leaves no thread to wait for, so even a zero wait succeeds.
    rig.failing_spawn = [] { return Result<void>(error("no thread")); };
    ASSERT_FALSE(keyboard::start_key_capture(rig.keys).ok());
    EXPECT_TRUE(keyboard::wait_for_capture_threads(rig.threads, std::chrono::milliseconds(0)));
}

// A starved capture thread once ran only after the program had let its parts go, and reached
// freed memory; the sanitizer builds report any touch of the freed rig here.
TEST(KeyboardCapture, AThreadThatRunsOnlyAfterThePartsWereLetGoReachesNothing) {
    std::vector<std::function<void()>> late_threads;
    {
        auto rig = std::make_unique<KeyboardRig>();
        rig->hold_threads = true;
        ASSERT_TRUE(keyboard::start_key_capture(rig->keys).ok());
        // Moves the held thread out, so it can run after the rig and everything it points at are
        // destroyed.
        late_threads = rig->take_held_threads();
    }
    ASSERT_EQ(late_threads.size(), 1U);
    late_threads.front()();
}

// No deadline ends the wait for a thread at work, since its owner frees what it uses right after:
// the close reports it slow, by name, and goes on waiting until the thread is done.
TEST(KeyboardCapture, ClosingWaitsForAThreadAtWorkHoweverLongButNotForOneYetToRun) {
    KeyboardRig rig;
    rig.begin_play();
    std::promise<std::string> slow;
    int sessions_at_return = -1;
    // Runs on its own thread because the close blocks; the promise lets the test see the straggler
    // report while the close is still waiting.
    std::thread closing([&] {
        keyboard::close_capture_threads(
            rig.threads, std::chrono::milliseconds(0),
            [&slow](ThreadGate::Stragglers& stragglers) { slow.set_value(stragglers.names()); });
        sessions_at_return = rig.capture.open_sessions();
    });
    EXPECT_EQ(slow.get_future().get(), "game-input");
    // A capture started while the close waits is held and has not run; the close returns without
    // waiting for it, with no session open.
    rig.hold_threads = true;
    EXPECT_TRUE(keyboard::start_key_capture(rig.keys).ok());
    closing.join();
    EXPECT_EQ(sessions_at_return, 0);

    rig.release_threads();
    EXPECT_TRUE(keyboard::wait_for_capture_threads(rig.threads, std::chrono::seconds(5)));
    EXPECT_EQ(rig.capture.open_sessions(), 0);
    // The late thread, once released, never reports play: the only local-play entry is from
    // begin_play.
    EXPECT_EQ(rig.count(local_play), 1);
}

TEST(KeyboardCapture, AKeyThatAReplacedThreadStillHeldIsNotReported) {
    KeyboardRig rig;
    rig.begin_play();
    // Pausing deliveries lets the old thread read the Z press and stall before reporting it.
    rig.capture.pause_deliveries();
    rig.capture.type(key("KeyZ", true));
    ASSERT_TRUE(rig.capture.wait_until_delivery_paused());
    // A newer capture starts while the old thread holds the key it read before the stop.
    ASSERT_TRUE(keyboard::start_key_capture(rig.keys).ok());
    // Two local-play entries: one from begin_play and one from the newer capture.
    ASSERT_TRUE(rig.wait_logged(local_play, 2));
    rig.capture.resume_deliveries();
    ASSERT_TRUE(eventually([&] { return rig.capture.open_sessions() == 1; }));
    EXPECT_FALSE(rig.logged(local_key("KeyZ", true)));
}

// name gives the test its name, failing is the log entry made to fail, and diagnostic is the line
// expected on stderr.
struct CaptureFailureCase {
    const char* name;
    std::string failing;
    std::string diagnostic;
};

class KeyboardCaptureFailure : public ::testing::TestWithParam<CaptureFailureCase> {};

TEST_P(KeyboardCaptureFailure, IsWrittenAndEndsPlay) {
    KeyboardRig rig;
    rig.log.fail(GetParam().failing);
    ASSERT_TRUE(keyboard::start_key_capture(rig.keys).ok());
    // A key report needs a capture in play, so this row waits for play, sets playing and presses
    // Z.
    if (GetParam().failing == local_key("KeyZ", true)) {
        ASSERT_TRUE(rig.wait_logged(local_play));
        rig.session.playing.exchange(true);
        rig.capture.type(key("KeyZ", true));
    }
    ASSERT_TRUE(rig.wait_logged("stop_local_play"));
    ASSERT_TRUE(rig.capture.wait_until_all_closed());
    EXPECT_TRUE(rig.logged("stderr " + GetParam().diagnostic));
    EXPECT_FALSE(rig.session.capturing.load());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardCaptureFailure,
    ::testing::Values(CaptureFailureCase{"open", "key capture open",
                                         "Game keyboard capture failed: key capture open failed"},
                      CaptureFailureCase{"local_play", local_play,
                                         "Game keyboard capture failed: emit main local-play null failed"},
                      CaptureFailureCase{"local_key", local_key("KeyZ", true),
                                         "Could not deliver game key: " + local_key("KeyZ", true) +
                                             " failed"}),
    [](const ::testing::TestParamInfo<CaptureFailureCase>& case_info) {
        return std::string(case_info.param.name);
    });

TEST(KeyboardCaptureStart, FailsWithoutBindingsAndLeavesCapturingClear) {
    KeyboardRig rig;
    // Poisons the settings lock by throwing while it is held, so the bindings cannot be read.
    try {
        auto held = rig.controls.settings.lock();
        throw std::runtime_error("a holder failed");
    } catch (const std::runtime_error&) {
    }
    const auto started = keyboard::start_key_capture(rig.keys);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().text, "CONTROLS_UNAVAILABLE");
    EXPECT_FALSE(rig.session.capturing.load());
}

TEST(KeyboardCaptureStart, AThreadThatCannotStartClearsCapturing) {
    KeyboardRig rig;
    // The spawn's error text is passed back unchanged as the start's error.
    rig.failing_spawn = [] { return Result<void>(error("no threads left")); };
    const auto started = keyboard::start_key_capture(rig.keys);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().text, "no threads left");
    EXPECT_FALSE(rig.session.capturing.load());
}

TEST(KeyboardCaptureStart, AFailedStartLeavesTheFlagOfANewerCapture) {
    KeyboardRig rig;
    // While the first start fails to start its thread, a second start on another thread succeeds.
    rig.failing_spawn = [&rig] {
        rig.failing_spawn = nullptr;
        std::thread([&rig] { EXPECT_TRUE(keyboard::start_key_capture(rig.keys).ok()); }).join();
        return Result<void>(error("no threads left"));
    };
    ASSERT_FALSE(keyboard::start_key_capture(rig.keys).ok());
    EXPECT_TRUE(rig.session.capturing.load());
    EXPECT_TRUE(rig.wait_logged(local_play));
}

// Starts and stops from several threads at once: afterwards either the newest capture runs with
// `capturing` set, or none runs and `capturing` is clear; never the flag without a thread, after
// which the toggle would only ever stop.
TEST(KeyboardCaptureStart, BurstsOfStartsAndStopsLeaveTheFlagTrue) {
    KeyboardRig rig;
    // 200 rounds of one stop racing two starts, all three released together by go.
    for (int round = 0; round < 200; ++round) {
        std::atomic<bool> go{false};
        std::vector<std::thread> burst;
        for (int index = 0; index < 3; ++index) {
            burst.emplace_back([&rig, &go, index] {
                while (!go.load()) {
                }
                if (index == 0) {
                    rig.keys.neighbours.stop_local_play();
                } else {
                    EXPECT_TRUE(keyboard::start_key_capture(rig.keys).ok());
                }
            });
        }
        go.store(true);
        for (auto& thread : burst) {
            thread.join();
        }
        // However the race went, the flag and the thread must agree: set means a current thread
        // and one open session, clear means every session closed.
        if (rig.session.capturing.load()) {
            ASSERT_TRUE(eventually([&] {
                return static_cast<bool>(*rig.threads.running_thread.lock().value());
            })) << "capturing is set but no capture thread is current (round "
                << round << ")";
            ASSERT_TRUE(eventually([&] { return rig.capture.open_sessions() == 1; }));
        } else {
            ASSERT_TRUE(rig.capture.wait_until_all_closed());
        }
        // Stops before the next round, so each round begins with no capture running.
        keyboard::stop_key_capture(rig.keys);
    }
}

} // namespace
} // namespace pebblewick::testing
