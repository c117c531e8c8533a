/*
 * Tables the pure function decide_drag, which takes the hook state of a drag plus one pointer
 * record with its inputs (the region list, whether dragging is allowed, the current time). It
 * returns whether to swallow the record, which drag event to report and the next hook state. Each
 * Case row fixes all three answers, and one parameterized test compares them field by field. The
 * rows cover starting on a press inside a region, passing records through when no drag runs, the
 * 16 ms throttle on moves, cancellation when dragging turns disallowed or the region vanishes, and
 * a busy region list. A last test checks the byte limit of RegionId.
 */
#include "drag/decide_drag.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pebblewick::drag {
namespace {

using namespace std::chrono_literals;
using platform::PointerAction;
using TimePoint = platform::Clock::TimePoint;

// Common clock origin for every row; later times are written as offsets from it, so the 16 ms
// throttle can be hit to the nanosecond.
constexpr TimePoint started{std::chrono::seconds(5)};

// Spans 100..200 on both axes at scale 1.5, edges included; region_b overlaps its lower right
// corner, so a press at (160, 160) lies in both and shows which one wins.
const DragRegion region_a{.id = "a", .left = 100, .top = 100, .right = 200, .bottom = 200, .scale = 1.5};
const DragRegion region_b{.id = "b", .left = 150, .top = 150, .right = 250, .bottom = 250, .scale = 1};
// The same id stored again at another scale: the drag keeps the scale of its press.
const DragRegion region_a_rescaled{.id = "a", .left = 0, .top = 0, .right = 50, .bottom = 50, .scale = 2};

platform::PointerRecord pointer(PointerAction action, std::int32_t x, std::int32_t y) {
    return {.action = action, .x = x, .y = y};
}

// Idle state with last_move at the origin; passing cancelled = true lets a row show that a new
// start clears the flag while an end keeps it.
DragHookState idle(bool cancelled = false) {
    return {.drag = std::nullopt, .last_move = started, .cancelled = cancelled};
}

// A drag of "a" pressed at (120, 130).
DragHookState dragging(bool cancelled = false, TimePoint last_move = started) {
    // The scale 1.5 matches region_a, so every move delta in these rows is the pointer offset from
    // (120, 130) divided by 1.5.
    return {.drag = ActiveDrag{.id = RegionId::of("a"), .scale = 1.5, .press_x = 120, .press_y = 130},
            .last_move = last_move,
            .cancelled = cancelled};
}

DragEvent event(std::string_view id, double dx, double dy, DragPhase phase) {
    return {.id = RegionId::of(id), .dx = dx, .dy = dy, .phase = phase};
}

// One table row: the inputs are hook, pointer, regions, allowed and now, and the expected answers
// are swallow, event and next.
struct Case {
    std::string name;
    DragHookState hook;
    platform::PointerRecord pointer;
    // None: another thread holds the list, or its lock is poisoned.
    std::optional<std::vector<DragRegion>> regions;
    bool allowed = true;
    TimePoint now = started;
    bool swallow = false;
    std::optional<DragEvent> event;
    DragHookState next;
};

std::vector<Case> cases() {
    const std::vector<DragRegion> both{region_a, region_b};
    // Expected state right after a press on "a": only the drag is set, so last_move stays at the
    // origin and cancelled is false even if it was true before.
    const auto a_pressed_at = [](std::int32_t x, std::int32_t y) {
        DragHookState next = idle();
        next.drag = ActiveDrag{.id = RegionId::of("a"), .scale = 1.5, .press_x = x, .press_y = y};
        return next;
    };
    DragHookState b_pressed = idle();
    b_pressed.drag = ActiveDrag{.id = RegionId::of("b"), .scale = 1, .press_x = 160, .press_y = 160};
    // Equal to a plain press on "a"; it is named separately so the row reads as proof that the
    // cancelled flag of idle(true) is gone after the start.
    DragHookState a_pressed_after_cancel = a_pressed_at(120, 130);
    // Worked numbers: pressed at (120, 130) at scale 1.5, a move to (150, 100) reports ((150 −
    // 120) / 1.5, (100 − 130) / 1.5) = (20, −20), a release at 153 reports 22 and a second press
    // at 123 reports 2 as a move. A move 15,999,999 ns after the last reported one is swallowed
    // silently, while one at exactly 16 ms is reported and moves last_move; a release 1 ms after a
    // move still reports its end and stamps last_move.
    return {
        {"PressInsideStarts", idle(), pointer(PointerAction::press, 120, 130), both, true, started, true,
         event("a", 0, 0, DragPhase::start), a_pressed_at(120, 130)},
        {"PressOnTheRightBottomEdgeStarts",
         idle(),
         pointer(PointerAction::press, 200, 200),
         {{region_a}},
         true,
         started,
         true,
         event("a", 0, 0, DragPhase::start),
         a_pressed_at(200, 200)},
        {"PressOnePixelBeyondPasses",
         idle(),
         pointer(PointerAction::press, 201, 200),
         {{region_a}},
         true,
         started,
         false,
         std::nullopt,
         idle()},
        {"PressOnTheLeftTopEdgeStarts",
         idle(),
         pointer(PointerAction::press, 100, 100),
         {{region_a}},
         true,
         started,
         true,
         event("a", 0, 0, DragPhase::start),
         a_pressed_at(100, 100)},
        {"TheLaterOfTwoOverlappingRegionsWins", idle(), pointer(PointerAction::press, 160, 160), both, true,
         started, true, event("b", 0, 0, DragPhase::start), b_pressed},
        {"AStartClearsAnEarlierCancellation", idle(true), pointer(PointerAction::press, 120, 130), both, true,
         started, true, event("a", 0, 0, DragPhase::start), a_pressed_after_cancel},
        {"PressOutsidePasses", idle(), pointer(PointerAction::press, 10, 10), both, true, started, false,
         std::nullopt, idle()},
        {"PressWithNoRegionsPasses",
         idle(),
         pointer(PointerAction::press, 120, 130),
         {{}},
         true,
         started,
         false,
         std::nullopt,
         idle()},
        {"PressNotAllowedPasses", idle(), pointer(PointerAction::press, 120, 130), both, false, started,
         false, std::nullopt, idle()},
        {"MoveWithoutDragPasses", idle(), pointer(PointerAction::move, 120, 130), both, true, started, false,
         std::nullopt, idle()},
        {"ReleaseWithoutDragPasses", idle(), pointer(PointerAction::release, 120, 130), both, true, started,
         false, std::nullopt, idle()},
        {"BusyListPassesAPress", idle(), pointer(PointerAction::press, 120, 130), std::nullopt, true, started,
         false, std::nullopt, idle()},
        {"BusyListSwallowsAMoveOfADrag", dragging(), pointer(PointerAction::move, 150, 130), std::nullopt,
         true, started + 1s, true, std::nullopt, dragging()},
        {"BusyListEndsADragSilently", dragging(), pointer(PointerAction::release, 150, 130), std::nullopt,
         true, started + 1s, true, std::nullopt, idle()},
        {"BusyListEndsACancelledDrag", dragging(true), pointer(PointerAction::release, 150, 130),
         std::nullopt, true, started + 1s, true, std::nullopt, idle(true)},
        {"MoveJustUnder16MsIsHeldBack", dragging(), pointer(PointerAction::move, 150, 130), both, true,
         started + 15'999'999ns, true, std::nullopt, dragging()},
        {"MoveAt16MsIsReportedInCssPixels", dragging(), pointer(PointerAction::move, 150, 100), both, true,
         started + 16ms, true, event("a", 20, -20, DragPhase::move), dragging(false, started + 16ms)},
        {"MoveKeepsTheScaleOfThePress",
         dragging(),
         pointer(PointerAction::move, 150, 130),
         {{region_a_rescaled}},
         true,
         started + 16ms,
         true,
         event("a", 20, 0, DragPhase::move),
         dragging(false, started + 16ms)},
        {"ReleaseRightAfterAMoveEnds", dragging(false, started + 16ms),
         pointer(PointerAction::release, 153, 130), both, true, started + 17ms, true,
         event("a", 22, 0, DragPhase::end),
         DragHookState{.drag = std::nullopt, .last_move = started + 17ms, .cancelled = false}},
        {"SecondPressDuringADragIsAMove", dragging(), pointer(PointerAction::press, 123, 130), both, true,
         started + 20ms, true, event("a", 2, 0, DragPhase::move), dragging(false, started + 20ms)},
        {"NotAllowedDuringADragCancels", dragging(), pointer(PointerAction::move, 150, 130), both, false,
         started + 1s, true, std::nullopt, dragging(true)},
        {"NotAllowedAtTheReleaseEndsSilently", dragging(), pointer(PointerAction::release, 150, 130), both,
         false, started + 1s, true, std::nullopt, idle(true)},
        {"RegionGoneCancels",
         dragging(),
         pointer(PointerAction::move, 150, 130),
         {{region_b}},
         true,
         started + 1s,
         true,
         std::nullopt,
         dragging(true)},
        {"RegionGoneAtTheReleaseEndsSilently",
         dragging(),
         pointer(PointerAction::release, 150, 130),
         {{region_b}},
         true,
         started + 1s,
         true,
         std::nullopt,
         idle(true)},
        {"CancelledStaysSilentWhenTheRegionIsBack", dragging(true), pointer(PointerAction::move, 150, 130),
         both, true, started + 1s, true, std::nullopt, dragging(true)},
        {"CancelledReleaseEndsWithoutEnd", dragging(true), pointer(PointerAction::release, 150, 130), both,
         true, started + 1s, true, std::nullopt, idle(true)},
    };
}

// Lets gtest print a failing row by its name rather than as raw bytes of the struct.
void PrintTo(const Case& given, std::ostream* out) {
    *out << given.name;
}

class DecideDrag : public ::testing::TestWithParam<Case> {};

TEST_P(DecideDrag, AnswersSwallowEventAndNextState) {
    const auto& given = GetParam();
    // A row without a list passes a null regions pointer, which decide_drag treats as a list it
    // cannot read right now.
    const DragInputs inputs{
        .pointer = given.pointer,
        .regions = given.regions ? &*given.regions : nullptr,
        .allowed = given.allowed,
        .now = given.now,
    };
    const auto decision = decide_drag(given.hook, inputs);
    EXPECT_EQ(decision.swallow, given.swallow);
    EXPECT_EQ(decision.event, given.event);
    EXPECT_EQ(decision.next, given.next);
}

// Each row becomes its own test named by its name field, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DecideDrag, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                             return param_info.param.name;
                         });

// An id of exactly max_region_id_bytes bytes comes back unchanged from view(); one byte more does
// not, so it can never equal a stored id of that length, and a multi-byte UTF-8 id comes back
// whole.
TEST(RegionIdTest, KeepsUpTo128BytesAndMatchesNoLongerId) {
    const std::string longest(max_region_id_bytes, 'x');
    EXPECT_EQ(RegionId::of(longest).view(), longest);
    EXPECT_NE(RegionId::of(longest + "y").view(), longest + "y");
    EXPECT_EQ(RegionId::of("캐릭터").view(), "캐릭터");
}

} // namespace
} // namespace pebblewick::drag
