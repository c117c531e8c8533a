/*
 * Checks the overlay_place command, which moves the user's own character to a position and emits
 * it to the main window as a character-place event. Each row writes the network record text, may
 * poison its lock and sets the play and focus flags before calling the command through the
 * fixture. The answer must match, and the log must hold exactly the emitted event on success and
 * nothing at all otherwise. The rows also fix the order of checks: play is checked before the
 * network record is read, and ownership before the position.
 */
#include "bridge/error_codes.hpp"
#include "drag/overlay_place.hpp"
#include "drag_test_support.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace pebblewick {
namespace {

using testing::code;

constexpr const char* own_id = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Network state JSON in the given mode whose player is own_id.
std::string record(const std::string& mode) {
    return R"({"mode":")" + mode + R"(","playerId":")" + own_id + R"(","snapshot":null})";
}

std::string place(const std::string& player, const std::string& x, const std::string& y) {
    return R"({"playerId":")" + player + R"(","x":)" + x + R"(,"y":)" + y + "}";
}

// network poisons the lock around the stored network text after the text is written.
enum class Poison { none, network };

struct PlaceCase {
    std::string description;
    std::string network;
    std::string args;
    std::string answer;
    bool local_play_active = false;
    bool focus_mode = false;
    Poison poison = Poison::none;
};

std::vector<PlaceCase> cases() {
    const std::string own = own_id;
    const std::string work_only = code(error_codes::work_only.text());
    const std::string not_own = code(error_codes::own_character_only.text());
    const std::string bad_position = code(error_codes::invalid_position.text());
    // Positions from 0 to 16384 inclusive on each axis are accepted; 16384.5 and −1 are refused.
    // The id must match own_id byte for byte, so the upper-case spelling counts as another player.
    // Modes local, recovering and offline, and records lacking mode or playerId or not being an
    // object, all mean the character is not the caller's.
    return {
        {"host_places_own_character", record("host"), place(own, "120.5", "80"), "null"},
        {"guest_places_own_character", record("guest"), place(own, "0", "0"), "null"},
        {"x_at_the_world_limit", record("host"), place(own, "16384", "16384"), "null"},
        {"x_beyond_the_world_limit", record("host"), place(own, "16384.5", "10"), bad_position},
        {"negative_y", record("guest"), place(own, "10", "-1"), bad_position},
        {"playing_in_any_mode", record("host"), place(own, "1", "1"), work_only, true},
        {"playing_before_network_state_is_read", "not json", place(own, "1", "1"), work_only, true, false,
         Poison::network},
        {"focus_mode", record("guest"), place(own, "1", "1"), work_only, false, true},
        {"poisoned_network_state", record("host"), place(own, "1", "1"),
         code(error_codes::network_state_failed.text()), false, false, Poison::network},
        {"stored_text_not_json", "{", place(own, "1", "1"), code(error_codes::invalid_network_state.text())},
        {"local_mode", record("local"), place(own, "1", "1"), not_own},
        {"recovering_mode", record("recovering"), place(own, "1", "1"), not_own},
        {"offline_mode", record("offline"), place(own, "1", "1"), not_own},
        {"mode_missing", R"({"playerId":")" + own + R"("})", place(own, "1", "1"), not_own},
        {"player_id_missing", R"({"mode":"host","snapshot":null})", place(own, "1", "1"), not_own},
        {"other_player", record("host"), place("a1b2c3d4-0000-0000-0000-000000000000", "1", "1"), not_own},
        {"differently_cased_id", record("host"), place("0F8FAD5B-D9CB-469F-A165-70867728950E", "1", "1"),
         not_own},
        {"own_character_checked_before_position", record("local"), place(own, "-1", "1"), not_own},
        {"stored_record_not_an_object", "[1,2]", place(own, "1", "1"), not_own},
    };
}

class DragPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DragPlace, AnswersAndSendsOnlyOnSuccess) {
    const auto& c = GetParam();
    testing::DragFixture fixture;
    {
        auto text = fixture.network.lock();
        ASSERT_TRUE(text.ok());
        *text.value() = c.network;
    }
    // Poisoned after writing, so the text is in place but any lock on it reports failure.
    if (c.poison == Poison::network) {
        testing::poison(fixture.network);
    }
    fixture.session->playing.store(c.local_play_active);
    fixture.control.focus_mode.store(c.focus_mode);

    EXPECT_EQ(fixture.call("overlay", "overlay_place", c.args).json, c.answer);

    // The expected event is rebuilt from the row's own x and y as a JSON array of two doubles, the
    // form the command emits.
    const auto parsed = nlohmann::json::parse(c.args);
    const std::vector<std::string> sent{
        "emit main character-place " +
        nlohmann::json::array({parsed["x"].get<double>(), parsed["y"].get<double>()}).dump()};
    EXPECT_EQ(fixture.log.entries(), c.answer == "null" ? sent : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Drag, DragPlace, ::testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.description; });

// An integer x of 300 goes out as 300.0, showing both coordinates travel as floating-point values.
TEST(DragPlaceEvent, PositionTravelsAsTwoFloats) {
    testing::DragFixture fixture;
    {
        auto text = fixture.network.lock();
        ASSERT_TRUE(text.ok());
        *text.value() = record("host");
    }

    EXPECT_EQ(fixture.call("overlay", "overlay_place", place(own_id, "300", "12.25")).json, "null");
    EXPECT_EQ(fixture.log.entries(), std::vector<std::string>{"emit main character-place [300.0,12.25]"});
}

// The bridge refuses JSON numbers that overflow, so only a direct call reaches these.
TEST(DragPlaceEvent, NonFinitePositionIsRefused) {
    testing::DragFixture fixture;
    {
        auto text = fixture.network.lock();
        ASSERT_TRUE(text.ok());
        *text.value() = record("guest");
    }
    // Each coordinate is made non-finite in turn while the other is 1; every call must return
    // invalid_position and emit nothing.
    for (const double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_EQ(drag::overlay_place(fixture.state, fixture.app.events(), own_id, bad, 1).code(),
                  error_codes::invalid_position);
        EXPECT_EQ(drag::overlay_place(fixture.state, fixture.app.events(), own_id, 1, bad).code(),
                  error_codes::invalid_position);
    }
    EXPECT_TRUE(fixture.log.entries().empty());
}

} // namespace
} // namespace pebblewick
