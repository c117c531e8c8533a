/*
 * Drives the local_control command through the command registry against a LocalGameRig, one table
 * row per case. Each row arranges a Scene (foreground window, a failing focus read, focus mode,
 * overlay readiness and visibility, play and capture flags, network mode, a failing relay), runs
 * the command as a given caller, and checks the answer code, whether the command was emitted to
 * the overlay as local-input, and whether play was stopped. The rows also pin the order of checks:
 * caller before arguments, argument validation, the focus read before availability, focus mode
 * before readiness, and the foreground before whether play runs. A separate test shows that play
 * sets the playing flag only after its relay succeeds.
 */
#include "local_game/local_commands.hpp"
#include "local_game_test_support.hpp"

#include <gtest/gtest.h>

namespace pebblewick::testing {
namespace {

using nlohmann::json;

// The state of the desktop and the host when the command arrives; every check passes by default.
struct Scene {
    bool main_in_front = true;
    // Makes the foreground query for main fail, which the command answers with LOCAL_FOCUS_FAILED.
    bool main_unreadable = false;
    bool focus_mode = false;
    bool overlay_ready = true;
    bool overlay_visible = true;
    bool playing = false;
    bool capturing = false;
    // Written into the network state as its mode; recovering makes play unavailable.
    std::string network_mode = "local";
    bool relay_fails = false;
};

// Expected outcome of one row: ok, nothing relayed, no stop and caller main unless the row says
// otherwise; relayed and stopped are read from the log.
struct ControlCase {
    std::string description;
    std::string command;
    Scene scene = {};
    std::string code = "ok";
    bool relayed = false;
    bool stopped = false;
    std::string caller = "main";
};

// Three well-formed commands, one per kind, with distinct seq values so that their relayed log
// lines differ.
const std::string play = R"({"kind":"play","seq":1,"movement":{"x":0,"y":0}})";
const std::string input = R"({"kind":"input","seq":2,"movement":{"x":1,"y":-1}})";
const std::string work = R"({"kind":"work","seq":3,"movement":{"x":0,"y":0}})";

// A row with five keys (kind, seq, movement, action and an unknown note) relays, while one with
// six is refused. seq must be a JSON integer from 1 to 2^53−1 (9007199254740991); 0, 2^53,
// negative values, text, and numbers written with a fraction or an exponent, even 1.0 and 1e3, are
// refused. kind is matched in exact case, movement needs exactly x and y as whole numbers, action
// may not be null, and restore is accepted only as true and only with work.
std::vector<ControlCase> cases() {
    // Work rows show that the stop follows the relay even from the background, with the overlay
    // hidden or with focus mode on, and still happens when the focus read or the relay fails;
    // input is relayed from the background only while the capture runs.
    return {
        {.description = "another window is refused before its arguments are read",
         .command = "[]",
         .code = "MAIN_ONLY",
         .caller = "overlay"},
        {.description = "play is relayed", .command = play, .relayed = true},
        {.description = "input while playing is relayed",
         .command = input,
         .scene = {.playing = true},
         .relayed = true},
        {.description = "a fifth unknown key travels on",
         .command = R"({"kind":"input","seq":2,"movement":{"x":0,"y":1},"action":"melee","note":"x"})",
         .scene = {.playing = true},
         .relayed = true},
        {.description = "six keys are refused",
         .command =
             R"({"kind":"work","seq":2,"movement":{"x":0,"y":1},"action":"melee","restore":true,"note":1})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "the largest safe seq passes",
         .command = R"({"kind":"play","seq":9007199254740991,"movement":{"x":-1,"y":1}})",
         .relayed = true},
        {.description = "seq 0",
         .command = R"({"kind":"play","seq":0,"movement":{"x":0,"y":0}})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "seq beyond the safe integers",
         .command = R"({"kind":"play","seq":9007199254740992,"movement":{"x":0,"y":0}})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "seq with a fraction",
         .command = R"({"kind":"play","seq":1.5,"movement":{"x":0,"y":0}})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "seq written as 1.0",
         .command = R"({"kind":"play","seq":1.0,"movement":{"x":0,"y":0}})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "seq written with an exponent",
         .command = R"({"kind":"play","seq":1e3,"movement":{"x":0,"y":0}})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "seq as a text",
         .command = R"({"kind":"play","seq":"1","movement":{"x":0,"y":0}})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "seq negative",
         .command = R"({"kind":"play","seq":-1,"movement":{"x":0,"y":0}})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "kind in other letter case",
         .command = R"({"kind":"Play","seq":1,"movement":{"x":0,"y":0}})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "movement with a third key",
         .command = R"({"kind":"play","seq":1,"movement":{"x":0,"y":0,"z":0}})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "movement x 0.5",
         .command = R"({"kind":"play","seq":1,"movement":{"x":0.5,"y":0}})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "movement y far beyond 1",
         .command = R"({"kind":"play","seq":1,"movement":{"x":0,"y":18446744073709551615}})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "movement missing",
         .command = R"({"kind":"play","seq":1})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "action null",
         .command = R"({"kind":"input","seq":1,"movement":{"x":0,"y":0},"action":null})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "restore false",
         .command = R"({"kind":"work","seq":1,"movement":{"x":0,"y":0},"restore":false})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "restore with play",
         .command = R"({"kind":"play","seq":1,"movement":{"x":0,"y":0},"restore":true})",
         .code = "INVALID_LOCAL_INPUT"},
        {.description = "arguments that are no object", .command = "[1]", .code = "INVALID_LOCAL_INPUT"},
        {.description = "focus of main is asked before play availability",
         .command = play,
         .scene = {.main_unreadable = true, .focus_mode = true},
         .code = "LOCAL_FOCUS_FAILED"},
        {.description = "focus mode before overlay readiness",
         .command = play,
         .scene = {.focus_mode = true, .overlay_ready = false},
         .code = "PLAY_UNAVAILABLE"},
        {.description = "a recovering room forbids play",
         .command = play,
         .scene = {.network_mode = "recovering"},
         .code = "PLAY_UNAVAILABLE"},
        {.description = "main in the background before not playing",
         .command = input,
         .scene = {.main_in_front = false},
         .code = "MAIN_NOT_FOCUSED"},
        {.description = "input while not playing", .command = input, .code = "PLAY_UNAVAILABLE"},
        {.description = "input from the background while the capture runs",
         .command = input,
         .scene = {.main_in_front = false, .playing = true, .capturing = true},
         .relayed = true},
        {.description = "play before the overlay page is ready",
         .command = play,
         .scene = {.overlay_ready = false},
         .code = "OVERLAY_NOT_READY"},
        {.description = "play while the overlay is hidden",
         .command = play,
         .scene = {.overlay_visible = false},
         .code = "OVERLAY_NOT_READY"},
        {.description = "play whose relay fails",
         .command = play,
         .scene = {.relay_fails = true},
         .code = "LOCAL_EVENT_FAILED"},
        {.description = "work is relayed, then play stops",
         .command = work,
         .relayed = true,
         .stopped = true},
        {.description = "work with restore",
         .command = R"({"kind":"work","seq":3,"movement":{"x":0,"y":0},"restore":true})",
         .relayed = true,
         .stopped = true},
        {.description = "work while the overlay is hidden",
         .command = work,
         .scene = {.overlay_visible = false},
         .relayed = true,
         .stopped = true},
        {.description = "work from the background",
         .command = work,
         .scene = {.main_in_front = false},
         .relayed = true,
         .stopped = true},
        {.description = "work while focus mode is on",
         .command = work,
         .scene = {.focus_mode = true},
         .relayed = true,
         .stopped = true},
        {.description = "work whose focus check fails still stops play",
         .command = work,
         .scene = {.main_unreadable = true, .playing = true},
         .code = "LOCAL_FOCUS_FAILED",
         .stopped = true},
        {.description = "work whose relay fails still stops play",
         .command = work,
         .scene = {.playing = true, .relay_fails = true},
         .code = "LOCAL_EVENT_FAILED",
         .stopped = true},
    };
}

class LocalControlTest : public ::testing::TestWithParam<ControlCase> {
  protected:
    // Registers the local commands against the rig's game, so run_command can find local_control
    // by name.
    void SetUp() override { ASSERT_TRUE(local_game::add_local_commands(commands, rig.game).ok()); }

    void arrange(const Scene& scene) {
        // Any label other than main puts main in the background.
        rig.app.set_foreground(scene.main_in_front ? "main" : "elsewhere");
        if (scene.main_unreadable) {
            // Failing this log entry makes the fake's foreground query for main fail.
            rig.log.fail("window main is_foreground");
        }
        if (!scene.overlay_visible) {
            rig.app.fake_window("overlay")->set_shown_by_desktop(false);
        }
        rig.focus.on = scene.focus_mode;
        if (scene.overlay_ready) {
            // Readiness is reported from the current overlay window; leaving it out makes play
            // answer OVERLAY_NOT_READY.
            rig.report_ready();
        }
        rig.session.playing.store(scene.playing);
        rig.session.capturing.store(scene.capturing);
        rig.set_network_mode(scene.network_mode);
    }

    LocalGameRig rig;
    CommandRegistry commands;
};

TEST_P(LocalControlTest, AnswersAndRelays) {
    const auto& test = GetParam();
    arrange(test.scene);
    const auto command = json::parse(test.command);
    // The relay is expected as the command's own JSON dumped again, so the log line can be matched
    // exactly.
    const auto relay_entry = "emit overlay local-input " + command.dump();
    if (test.scene.relay_fails) {
        rig.log.fail(relay_entry);
    }

    // Runs the window guard and then the body, as the bridge does; a caller named overlay is
    // refused with MAIN_ONLY before the arguments ([]) are read.
    const auto result = run_command(commands, test.caller, "local_control", command);

    EXPECT_EQ(code_of(result), test.code);
    if (result.ok()) {
        // A successful local_control answers JSON null.
        EXPECT_TRUE(result.value().is_null());
    }
    EXPECT_EQ(rig.logged(relay_entry), test.relayed);
    EXPECT_EQ(rig.logged(R"(emit overlay local-input "stop")"), test.stopped);
    if (test.stopped) {
        EXPECT_FALSE(rig.session.playing.load());
        EXPECT_FALSE(rig.session.capturing.load());
    }
    if (test.relayed && test.stopped) {
        const auto entries = rig.log.entries();
        // std::find gives the first matching entry, so comparing the two iterators checks the
        // order of the log.
        const auto relayed_at = std::find(entries.begin(), entries.end(), relay_entry);
        const auto stopped_at =
            std::find(entries.begin(), entries.end(), R"(emit overlay local-input "stop")");
        EXPECT_LT(relayed_at, stopped_at) << "the work command reaches the overlay before the stop";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalControlTest, ::testing::ValuesIn(cases()),
                         [](const auto& row) { return as_test_name(row.param.description); });

// With the relay failing, the answer is LOCAL_EVENT_FAILED and playing stays false; after heal,
// the same command answers ok and playing becomes true.
TEST(LocalControlPlay, PlaySetsPlayingOnlyOnceRelayed) {
    LocalGameRig rig;
    rig.report_ready();
    const auto command = json::parse(play);

    rig.log.fail("emit overlay local-input " + command.dump());
    EXPECT_EQ(code_of(local_game::local_control(rig.game, command)), "LOCAL_EVENT_FAILED");
    EXPECT_FALSE(rig.session.playing.load());

    rig.log.heal("emit overlay local-input " + command.dump());
    EXPECT_EQ(code_of(local_game::local_control(rig.game, command)), "ok");
    EXPECT_TRUE(rig.session.playing.load());
}

} // namespace
} // namespace pebblewick::testing
