/*
 * Checks overlay_drag_regions, which validates a list of [id, left, top, right, bottom] rectangles
 * in CSS pixels of the overlay, converts them to screen pixels with the overlay's scale factor and
 * outer position, and replaces the stored region list. The table rows set the overlay geometry and
 * expect either acceptance with the converted list or refusal that leaves the earlier list in
 * place. A second table fixes the order of the availability check, the three geometry reads and
 * the count check. Direct calls to to_screen_regions cover values the bridge can't pass, and the
 * last tests cover a poisoned list, a hidden overlay and clear_drag_regions.
 */
#include "bridge/error_codes.hpp"
#include "drag/region_limits.hpp"
#include "drag_test_support.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pebblewick {
namespace {

using drag::DragRegion;
using testing::Answer;
using testing::code;

std::string regions_json(const std::string& list) {
    return R"({"regions":[)" + list + "]}";
}

// count copies of one 10 by 10 region, joined by commas, used to reach the limit on list length.
std::string repeated_regions(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += (i == 0 ? "" : ",") + std::string(R"(["c",0,0,10,10])");
    }
    return list;
}

std::string id_region(const std::string& id) {
    return R"([")" + id + R"(",0,0,10,10])";
}

// Each syllable is three UTF-8 bytes, so 42 give 126 bytes and 43 give 129, on either side of the
// 128-byte limit, which counts bytes and not characters.
std::string hangul_syllables(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\xEA\xB0\x80"; // U+AC00, three bytes
    }
    return text;
}

struct LimitCase {
    std::string description;
    std::string list;
    std::string answer;
    double scale = 1.0;
    // Default geometry: scale 1, overlay at the screen origin with a 1920 by 1080 inner size.
    platform::PhysicalPosition outer{0, 0};
    platform::PhysicalSize inner{1920, 1080};
    // Unset means the stored list is checked only on refusal, where it must still be just
    // previous.
    std::optional<std::vector<DragRegion>> stored = std::nullopt;
};

// Stored before every call so a refused call can be shown to leave it untouched.
const DragRegion previous{"old", 1, 2, 3, 4, 1};

std::vector<LimitCase> cases() {
    const std::string ok = "null";
    const std::string invalid = code(error_codes::invalid_drag_regions.text());
    // Width 266 − 10 = 256 is accepted and 256.5 refused. At scale 1.5 an inner width of 1920 is
    // 1280 CSS pixels, so a right edge of 1280.6 overshoots by 0.9 physical pixel and passes while
    // 1281 overshoots by 1.5 and fails; the bottom works the same against 720. Stored edges are
    // outer plus CSS value times scale: at scale 1.25 and outer (10, 20), [100, 40, 196, 136]
    // becomes [135, 70, 255, 190].
    return {
        {"six_regions_accepted", repeated_regions(6), ok},
        {"seven_regions_refused", repeated_regions(7), invalid},
        {"id_of_128_bytes_accepted", id_region(std::string(128, 'a')), ok},
        {"id_of_129_bytes_refused", id_region(std::string(129, 'a')), invalid},
        {"id_of_43_hangul_syllables_is_129_bytes", id_region(hangul_syllables(43)), invalid},
        {"id_of_42_hangul_syllables_accepted", id_region(hangul_syllables(42)), ok},
        {"empty_id_refused", id_region(""), invalid},
        {"width_256_accepted", R"(["c",10,0,266,10])", ok},
        {"width_256_5_refused", R"(["c",10,0,266.5,10])", invalid},
        {"height_256_5_refused", R"(["c",0,10,10,266.5])", invalid},
        {"right_edge_within_one_physical_pixel", R"(["c",1100,0,1280.6,100])", ok, 1.5, {0, 0}, {1920, 1080}},
        {"right_edge_beyond_one_physical_pixel",
         R"(["c",1100,0,1281,100])",
         invalid,
         1.5,
         {0, 0},
         {1920, 1080}},
        {"bottom_at_the_tolerance", R"(["c",0,600,100,720.6])", ok, 1.5, {0, 0}, {1920, 1080}},
        {"bottom_beyond_the_tolerance", R"(["c",0,600,100,721])", invalid, 1.5, {0, 0}, {1920, 1080}},
        {"left_zero_accepted", R"(["c",0,0,10,10])", ok},
        {"left_negative_refused", R"(["c",-0.5,0,10,10])", invalid},
        {"top_negative_refused", R"(["c",0,-0.5,10,10])", invalid},
        {"right_equal_to_left_refused", R"(["c",10,0,10,10])", invalid},
        {"bottom_equal_to_top_refused", R"(["c",0,10,10,10])", invalid},
        {"one_bad_region_refuses_the_whole_list", R"(["a",0,0,10,10],["b",5,0,5,10])", invalid},
        {"zero_scale_refused", R"(["c",0,0,10,10])", invalid, 0.0},
        {"nan_scale_refused", R"(["c",0,0,10,10])", invalid, std::nan("")},
        {"stored_in_screen_pixels",
         R"(["a",100,40,196,136])",
         ok,
         1.25,
         {10, 20},
         {1920, 1080},
         std::vector<DragRegion>{{"a", 135, 70, 255, 190, 1.25}}},
        {"negative_outer_position_of_a_left_monitor",
         R"(["a",0,0,10,10])",
         ok,
         1.0,
         {-1920, 0},
         {1920, 1080},
         std::vector<DragRegion>{{"a", -1920, 0, -1910, 10, 1.0}}},
        {"empty_list_empties_the_store", "", ok, 1.0, {0, 0}, {1920, 1080}, std::vector<DragRegion>{}},
    };
}

class DragRegionLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DragRegionLimits, AnswersAndStores) {
    const auto& c = GetParam();
    testing::DragFixture fixture;
    fixture.overlay->scale = c.scale;
    fixture.overlay->outer = c.outer;
    fixture.overlay->inner = c.inner;
    fixture.store({previous});

    // Every table row supplies the same earlier list, so a refused row that sets no stored value
    // still proves the list was left alone.
    const Answer answer = fixture.call("overlay", "overlay_drag_regions", regions_json(c.list));

    EXPECT_EQ(answer.json, c.answer);
    EXPECT_EQ(answer.kind, c.answer == "null" ? Answer::Kind::resolved : Answer::Kind::rejected);
    if (c.stored) {
        EXPECT_EQ(fixture.stored(), *c.stored);
    } else if (c.answer != "null") {
        EXPECT_EQ(fixture.stored(), std::vector<DragRegion>{previous});
    }
}

INSTANTIATE_TEST_SUITE_P(Drag, DragRegionLimits, ::testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.description; });

// A failing read makes that geometry query fail and leaves it out of the log, so reads lists the
// queries that succeeded before the answer. An unavailable hook refuses before any read; a
// geometry failure wins over a 7-region list, so geometry comes before the count check; the reads
// go scale, position, inner size. An empty list is accepted even without the hook, after all three
// reads.
TEST(DragRegionsCommand, ChecksRunInOrderAndLeaveTheListOnFailure) {
    struct OrderCase {
        std::string description;
        bool available;
        std::string failing_read;
        std::string list;
        std::string answer;
        std::vector<std::string> reads;
    };
    const std::vector<OrderCase> order_cases{
        {"hook_missing_before_geometry",
         false,
         "",
         repeated_regions(7),
         code(error_codes::drag_unavailable.text()),
         {}},
        {"geometry_before_count",
         true,
         "geometry overlay inner_size",
         repeated_regions(7),
         code(error_codes::drag_geometry_failed.text()),
         {"geometry overlay scale_factor", "geometry overlay outer_position"}},
        {"scale_read_first",
         true,
         "geometry overlay scale_factor",
         repeated_regions(1),
         code(error_codes::drag_geometry_failed.text()),
         {}},
        {"position_read_second",
         true,
         "geometry overlay outer_position",
         repeated_regions(1),
         code(error_codes::drag_geometry_failed.text()),
         {"geometry overlay scale_factor"}},
        {"empty_list_accepted_without_hook",
         false,
         "",
         "",
         "null",
         {"geometry overlay scale_factor", "geometry overlay outer_position", "geometry overlay inner_size"}},
    };
    for (const auto& c : order_cases) {
        SCOPED_TRACE(c.description);
        testing::DragFixture fixture;
        fixture.regions->available.store(c.available);
        if (!c.failing_read.empty()) {
            fixture.log.fail(c.failing_read);
        }
        // Each row starts from the earlier list, expected kept on failure and emptied by the only
        // accepting row, whose list is empty.
        fixture.store({previous});

        EXPECT_EQ(fixture.call("overlay", "overlay_drag_regions", regions_json(c.list)).json, c.answer);
        EXPECT_EQ(fixture.log.entries(), c.reads);
        EXPECT_EQ(fixture.stored(),
                  c.answer == "null" ? std::vector<DragRegion>{} : std::vector<DragRegion>{previous});
    }
}

// The bridge refuses JSON numbers that overflow, so only a direct call reaches this check.
TEST(DragRegionsCommand, NonFiniteEdgeIsRefused) {
    // Builds an argument number carrying the same double in both of its fields.
    const auto number = [](double value) { return arguments::JsonNumber{value, value}; };
    for (const double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        const std::vector<drag::RegionArgument> list{
            {"c", number(0), number(0), number(10), number(bad)},
        };
        EXPECT_FALSE(
            drag::to_screen_regions(list, {.scale = 1, .outer = {0, 0}, .inner = {100, 100}}).has_value());
    }
}

// A side thinner than the precision of screen coordinates would be stored as an empty rectangle.
TEST(DragRegionsCommand, ARegionThatIsEmptyOnScreenIsRefused) {
    const auto number = [](double value) { return arguments::JsonNumber{value, value}; };
    // With outer y 100 and scale 1 the bottom edge comes to 100 + 6e-65, which no double can tell
    // apart from 100, so top and bottom coincide.
    const std::vector<drag::RegionArgument> list{{"a", number(0), number(0), number(252), number(6e-65)}};
    EXPECT_FALSE(
        drag::to_screen_regions(list, {.scale = 1, .outer = {0, 100}, .inner = {1280, 800}}).has_value());
}

// A poisoned lock on the region list makes the command answer drag_state_failed instead of storing
// anything.
TEST(DragRegionsCommand, PoisonedListAnswersStateFailed) {
    testing::DragFixture fixture;
    testing::poison(fixture.regions->regions);

    EXPECT_EQ(fixture.call("overlay", "overlay_drag_regions", regions_json(repeated_regions(1))).json,
              code(error_codes::drag_state_failed.text()));
}

// A list in flight when the overlay went away must not bring back rectangles that would swallow
// clicks at the characters' old places.
TEST(DragRegionsCommand, OverlayNotShownStoresAnEmptyList) {
    // The two regions would be valid, yet the command answers null and stores nothing because the
    // overlay is hidden.
    testing::DragFixture fixture;
    fixture.store({previous});
    fixture.control.overlay_state.store(overlay::OverlayState::hidden);

    EXPECT_EQ(fixture.call("overlay", "overlay_drag_regions", regions_json(repeated_regions(2))).json,
              "null");
    EXPECT_TRUE(fixture.stored().empty());
}

// Clearing touches only the list; the available flag, which the hook thread owns, stays true.
TEST(DragRegionsCommand, ClearEmptiesTheListAndLeavesTheHookFlag) {
    testing::DragFixture fixture;
    fixture.store({previous, previous});

    drag::clear_drag_regions(fixture.state);

    EXPECT_TRUE(fixture.stored().empty());
    EXPECT_TRUE(fixture.regions->available.load());
}

// Clearing leaves a poisoned lock poisoned rather than recovering it, and with a default
// ManagedState that holds no drag records the call must simply return.
TEST(DragRegionsCommand, ClearLeavesAPoisonedListAndToleratesAMissingRecord) {
    testing::DragFixture fixture;
    testing::poison(fixture.regions->regions);
    drag::clear_drag_regions(fixture.state);
    EXPECT_TRUE(fixture.regions->regions.is_poisoned());

    const ManagedState empty;
    drag::clear_drag_regions(empty);
}

} // namespace
} // namespace pebblewick
