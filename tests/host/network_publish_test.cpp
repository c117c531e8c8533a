/*
 * Tests the network_publish and network_read commands and the network queries against a
 * NetworkRig, whose neighbour callbacks write into the local rig's log. A table checks which
 * records pass validation, and that a refused record leaves the initial text stored with nothing
 * logged. Other tests cover several areas: the canonical text and its byte limit, and which
 * publishes trigger the clean-up sequence before the world event. They also cover a failed event,
 * a poisoned state lock, the window guards on each command, monitor bounds, and the reset when the
 * main page loads.
 */
#include "local_game/stop_local_play.hpp"
#include "local_game_test_support.hpp"
#include "network/network_commands.hpp"
#include "network/network_publish.hpp"
#include "network/network_record.hpp"
#include "records/network_record_view.hpp"

#include <gtest/gtest.h>
#include <stdexcept>

namespace pebblewick::testing {
namespace {

using nlohmann::json;

// world_a and world_b differ only in their last character, so the test can publish a change of
// world while everything else stays equal.
const std::string world_a = "00000000-0000-4000-8000-00000000000a";
const std::string world_b = "00000000-0000-4000-8000-00000000000b";
// A 36-byte id used as playerId. The table probes one byte less with substr(1) and one more by
// appending "0".
const std::string own_id = "00000000-0000-4000-8000-0000000000f1";

// Builds a version 2 snapshot with empty lists. Varying tick gives two snapshots of the same world
// that still differ, which is how a republish without a change of world is tested.
json snapshot_of(const std::string& world_id, int tick = 1) {
    return {{"version", 2},
            {"worldId", world_id},
            {"world",
             {{"tick", tick},
              {"players", json::array()},
              {"projectiles", json::array()},
              {"effects", json::array()}}},
            {"members", json::array()},
            {"chats", json::array()}};
}

// The snapshot may be null, as in record_of("local", nullptr).
json record_of(const std::string& mode, json snapshot) {
    return {{"mode", mode}, {"snapshot", std::move(snapshot)}};
}

// The network relay on faked neighbours, with the commands registered as the setup step does.
struct NetworkRig {
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros return void and cannot be used
    // in a constructor.
    NetworkRig() {
        EXPECT_TRUE(network::add_network_commands(commands, relay).ok());
        local.report_ready();
    }

    // Publishes as the "main" window, the only caller the command accepts (see
    // AreGuardedToTheirWindows).
    CommandResult publish(const json& record) {
        return run_command(commands, "main", "network_publish", record);
    }
    // Reads as the "overlay" window and unwraps the result, so it assumes the read succeeds and
    // the answer is a string.
    std::string read() {
        return run_command(commands, "overlay", "network_read", json::object()).value().get<std::string>();
    }

    // Declared before app and relay because both are initialised from its members.
    LocalGameRig local;
    fake::FakeApplication& app = local.app;
    // The neighbour callbacks log into the same log as the local rig, so the order of clean-up
    // steps can be compared entry by entry. stop_local_play runs the real stop on the rig's game
    // rather than recording a label.
    network::NetworkRelay relay{
        .app = local.app,
        .events = local.app.events(),
        .state = local.network,
        .neighbours = {
            .clear_drag_regions = [this] { local.log.record("clear drag regions"); },
            .close_chat = [this] { local.log.record("close chat"); },
            .stop_local_play = [this] { local_game::stop_local_play(local.game); },
        },
    };
    CommandRegistry commands;
};

// accepted defaults to false, so rows that give only a description and a record expect a refusal.
struct RecordCase {
    std::string description;
    std::string record;
    bool accepted = false;
};

// Builds a host record whose world list named `list` holds `count` empty objects. The table uses
// it to show the limits: 6 players, 32 projectiles and 64 effects pass, and one more of any is
// refused.
std::string with_list(const char* list, std::size_t count) {
    auto record = record_of("host", snapshot_of(world_a));
    record["snapshot"]["world"][list] = json::array();
    for (std::size_t i = 0; i < count; ++i) {
        record["snapshot"]["world"][list].push_back(json::object());
    }
    return record.dump();
}

// The rows below show that version must be the integer 2 at snapshot level, any extra top-level
// key is refused, and playerId must be a 36-byte text.
std::vector<RecordCase> record_cases() {
    return {
        {"the start record", R"({"mode":"local","snapshot":null})", true},
        {"a host snapshot", record_of("host", snapshot_of(world_a)).dump(), true},
        {"recovering without snapshot",
         R"({"mode":"recovering","snapshot":null,"playerId":")" + own_id + R"("})", true},
        {"offline", R"({"mode":"offline","snapshot":null})", true},
        {"six players", with_list("players", 6), true},
        {"seven players", with_list("players", 7)},
        {"thirty two projectiles", with_list("projectiles", 32), true},
        {"a 33rd projectile", with_list("projectiles", 33)},
        {"sixty four effects", with_list("effects", 64), true},
        {"a 65th effect", with_list("effects", 65)},
        {"playerId of 35 bytes",
         R"({"mode":"local","snapshot":null,"playerId":")" + own_id.substr(1) + R"("})"},
        {"playerId of 37 bytes", R"({"mode":"local","snapshot":null,"playerId":")" + own_id + R"(0"})"},
        {"playerId not a text", R"({"mode":"local","snapshot":null,"playerId":36})"},
        {"version 2.0",
         R"({"mode":"host","snapshot":{"version":2.0,"world":{"players":[],"projectiles":[],"effects":[]}}})"},
        {"version as a text",
         R"({"mode":"host","snapshot":{"version":"2","world":{"players":[],"projectiles":[],"effects":[]}}})"},
        {"version only inside the world",
         R"({"mode":"host","snapshot":{"world":{"version":2,"players":[],"projectiles":[],"effects":[]}}})"},
        {"a snapshot without world", R"({"mode":"host","snapshot":{"version":2}})"},
        {"a snapshot that is no object", R"({"mode":"host","snapshot":2})"},
        {"an extra key", R"({"mode":"local","snapshot":null,"room":1})"},
        {"a missing snapshot", R"({"mode":"local"})"},
        {"an unknown mode", R"({"mode":"visiting","snapshot":null})"},
        {"a mode that is no text", R"({"mode":1,"snapshot":null})"},
        {"an empty object", "{}"},
        {"an array", R"(["local"])"},
    };
}

class NetworkRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(NetworkRecordTest, AcceptsOnlyRecordsWithinTheHostsLimits) {
    const auto& test = GetParam();
    NetworkRig rig;

    const auto result = rig.publish(json::parse(test.record));

    EXPECT_EQ(code_of(result), test.accepted ? "ok" : "INVALID_NETWORK_STATE");
    if (!test.accepted) {
        // Compares against the initial text because the rig starts from it and a refused publish
        // must not overwrite it.
        EXPECT_EQ(rig.read(), network::initial_network_text) << "a refused record leaves the state as it was";
        // An empty log shows that no neighbour clean-up ran for the refused record.
        EXPECT_TRUE(rig.local.log.entries().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkRecordTest, ::testing::ValuesIn(record_cases()),
                         [](const auto& row) { return as_test_name(row.param.description); });

// A record whose canonical text has exactly `size` bytes; the page wrote it with spaces and
// unsorted keys, which the limit does not count.
json record_of_canonical_size(std::size_t size) {
    // Measures the canonical text with empty padding first, then adds size - bare ASCII 'x'
    // characters, each adding exactly one byte. Example: with bare = 300 and size = 1000, the
    // padding is 700 x's. size must be at least bare.
    auto record = record_of("host", snapshot_of(world_a));
    record["snapshot"]["padding"] = "";
    const auto bare = network::canonical_text(record).size();
    record["snapshot"]["padding"] = std::string(size - bare, 'x');
    return record;
}

TEST(NetworkPublish, MeasuresTheLimitOnTheCanonicalText) {
    NetworkRig rig;
    const auto at_limit = record_of_canonical_size(network::max_record_bytes);
    // Four-space indentation makes the page's text longer than the limit while its canonical form
    // stays exactly at it. The ASSERT makes sure the test really exercises that gap.
    const auto spaced = at_limit.dump(4);
    ASSERT_GT(spaced.size(), network::max_record_bytes);

    EXPECT_EQ(code_of(rig.publish(json::parse(spaced))), "ok");
    // What is stored is the canonical form, exactly max_record_bytes long, not the spaced text
    // that was sent.
    EXPECT_EQ(rig.read().size(), network::max_record_bytes);
    EXPECT_EQ(code_of(rig.publish(record_of_canonical_size(network::max_record_bytes + 1))),
              "INVALID_NETWORK_STATE");
}

TEST(NetworkPublish, StoresCompactTextWithKeysInByteOrderAndNumbersAsWritten) {
    NetworkRig rig;
    // Keys are deliberately out of order and spaced. "Z" (0x5A) sorts before "a" (0x61) in byte
    // order, and 1.0 must keep its decimal point.
    const auto text =
        R"({ "snapshot": { "world": { "projectiles": [], "players": [], "effects": [], "Z": 1.0, "a": 1 },
                           "version": 2 }, "mode": "host" })";

    ASSERT_EQ(code_of(rig.publish(json::parse(text))), "ok");

    const std::string canonical =
        R"({"mode":"host","snapshot":{"version":2,"world":{"Z":1.0,"a":1,"effects":[],"players":[],"projectiles":[]}}})";
    EXPECT_EQ(rig.read(), canonical);
    // The event payload is the canonical text as one JSON string, hence the extra json(...).dump()
    // quoting.
    EXPECT_TRUE(rig.local.logged("emit overlay network-world " + json(canonical).dump()));
}

// The neighbour entries a change of mode or world produces, in this order.
const std::vector<std::string> clean_up = {"clear drag regions", "close chat", "capture stop",
                                           R"(emit overlay local-input "stop")"};

std::vector<std::string> clean_up_then_world(const json& record) {
    auto entries = clean_up;
    // local-reset carries false only when the new mode is recovering, and true for every other
    // mode.
    entries.push_back("emit main local-reset " +
                      std::string(record["mode"] == "recovering" ? "false" : "true"));
    entries.push_back("emit overlay network-world " + json(network::canonical_text(record)).dump());
    return entries;
}

// When mode and world are unchanged, the record is only relayed to the overlay.
std::vector<std::string> world_only(const json& record) {
    return {"emit overlay network-world " + json(network::canonical_text(record)).dump()};
}

TEST(NetworkPublish, CleansUpOnlyWhenTheModeOrWorldChangesAndRelaysEveryText) {
    NetworkRig rig;
    const auto host = record_of("host", snapshot_of(world_a, 1));
    const auto same_world = record_of("host", snapshot_of(world_a, 2));
    auto recovering = record_of("recovering", snapshot_of(world_a, 2));
    recovering["playerId"] = own_id;
    const auto host_again = record_of("host", snapshot_of(world_a, 3));
    const auto other_world = record_of("host", snapshot_of(world_b, 1));

    // Trace of the steps. host follows the initial local record, so the mode changes. same_world
    // is host on world_a again with tick 2, so only the world event is sent. recovering changes
    // the mode, host_again changes it back, and other_world changes the world.
    const std::vector<std::pair<json, std::vector<std::string>>> steps = {
        {host, clean_up_then_world(host)},
        {same_world, world_only(same_world)},
        {recovering, clean_up_then_world(recovering)},
        {host_again, clean_up_then_world(host_again)},
        {other_world, clean_up_then_world(other_world)},
    };
    for (const auto& [record, expected] : steps) {
        SCOPED_TRACE(record.dump());
        // Clearing the log each step compares only that step's entries.
        rig.local.log.clear();
        EXPECT_EQ(code_of(rig.publish(record)), "ok");
        EXPECT_EQ(rig.local.log.entries(), expected);
    }
    EXPECT_EQ(rig.read(), network::canonical_text(other_world))
        << "an overlay that reloads reads the newest record";
}

TEST(NetworkPublish, AFailedEventStillStoresTheRecordAfterTheCleanUp) {
    NetworkRig rig;
    const auto host = record_of("host", snapshot_of(world_a));
    // Makes the world event fail. The test shows the clean-up has already run and the record is
    // still stored, even though publish reports NETWORK_EVENT_FAILED.
    rig.local.log.fail("emit overlay network-world " + json(network::canonical_text(host)).dump());

    EXPECT_EQ(code_of(rig.publish(host)), "NETWORK_EVENT_FAILED");

    EXPECT_EQ(rig.read(), network::canonical_text(host));
    EXPECT_TRUE(rig.local.logged("clear drag regions"));
}

TEST(NetworkPublish, APoisonedStateFailsPublishAndReadAndAnswersNoToEveryQuestion) {
    NetworkRig rig;
    try {
        // The guard is destroyed while the exception unwinds. Per the test name, this leaves the
        // state poisoned for everything below.
        auto held = rig.local.network.text.lock();
        throw std::runtime_error("a holder fails");
    } catch (const std::runtime_error&) {
    }

    EXPECT_EQ(code_of(rig.publish(record_of("local", nullptr))), "NETWORK_STATE_FAILED");
    EXPECT_EQ(code_of(run_command(rig.commands, "overlay", "network_read", json::object())),
              "NETWORK_STATE_FAILED");
    // A poisoned state answers false to every query instead of failing.
    EXPECT_FALSE(network::network_play_allowed(rig.local.network));
    EXPECT_FALSE(network::network_in_room(rig.local.network));
    EXPECT_FALSE(network::network_hosting_guests(rig.local.network));
}

TEST(NetworkCommands, AreGuardedToTheirWindows) {
    NetworkRig rig;
    // network_read is refused from main; network_publish and network_bounds are refused from the
    // overlay.
    EXPECT_EQ(code_of(run_command(rig.commands, "main", "network_read", json::object())), "OVERLAY_ONLY");
    EXPECT_EQ(code_of(run_command(rig.commands, "overlay", "network_publish", record_of("local", nullptr))),
              "MAIN_ONLY");
    EXPECT_EQ(code_of(run_command(rig.commands, "overlay", "network_bounds", json::object())), "MAIN_ONLY");
}

TEST(NetworkBounds, AnswersThePrimaryMonitorInLogicalPixels) {
    NetworkRig rig;
    // At scale 1.5, the bounds are 2560 / 1.5 = 1706.666… by 1440 / 1.5 = 960, given as [width,
    // height] doubles.
    rig.app.set_primary_monitor({.position = {0, 0}, .size = {2560, 1440}, .scale_factor = 1.5});

    const auto bounds = run_command(rig.commands, "main", "network_bounds", json::object());

    ASSERT_TRUE(bounds.ok());
    EXPECT_EQ(bounds.value().dump(), "[1706.6666666666667,960.0]");

    // When the fake monitor lookup fails, the command answers MONITOR_FAILED.
    rig.local.log.fail("primary monitor");
    EXPECT_EQ(code_of(run_command(rig.commands, "main", "network_bounds", json::object())), "MONITOR_FAILED");
}

TEST(NetworkMainLoad, AReloadedMainPageReturnsTheStateToLocal) {
    NetworkRig rig;
    auto recovering = record_of("recovering", snapshot_of(world_a));
    recovering["playerId"] = own_id;
    ASSERT_EQ(code_of(rig.publish(recovering)), "ok");
    ASSERT_FALSE(network::network_play_allowed(rig.local.network));
    rig.local.log.clear();

    // Going from recovering back to the initial local record is a change of mode. That runs the
    // full clean-up, with local-reset true because the new mode is not recovering.
    network::reset_network_state_on_main_load(rig.relay);

    EXPECT_EQ(rig.read(), network::initial_network_text);
    EXPECT_TRUE(network::network_play_allowed(rig.local.network));
    EXPECT_EQ(rig.local.log.entries(), clean_up_then_world(json::parse(network::initial_network_text)));

    rig.local.log.clear();
    // A second reset finds the same mode and world already stored, so only the world event is
    // repeated.
    network::reset_network_state_on_main_load(rig.relay);
    EXPECT_EQ(rig.local.log.entries(), world_only(json::parse(network::initial_network_text)))
        << "a page that reloads while local only hears the record again";
}

} // namespace
} // namespace pebblewick::testing
