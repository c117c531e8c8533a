/*
 * Runs focus::set_focus_mode against fakes that all write into one FakeLog, so a test can compare
 * the whole ordered list of effects with one expected list. The fixture builds a Control from fake
 * menu items and registers it in a ManagedState. It gives Focus neighbour callbacks that only log
 * their own names. The tables cover switching in each overlay state and failures of the event and
 * of the check mark. Other tests cover a switch to the value already held and a Focus whose state
 * holds no control.
 */
#include "focus/set_focus_mode.hpp"
#include "platform/fake/fake_event_sink.hpp"
#include "platform/fake/fake_log.hpp"
#include "platform/fake/fake_overlay_menu.hpp"
#include "records/control.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace pebblewick {
namespace {

using overlay::OverlayState;

// Focus mode with its neighbours recorded in one log, so the order of the effects shows.
class FocusTest : public ::testing::Test {
  protected:
    // Registers the control in m_state, which is how set_focus_mode reaches it;
    // WithoutControlNothingSwitches shows that a state with nothing registered fails.
    FocusTest() { static_cast<void>(m_state.manage(m_control)); }

    // Clears the log first, so entries hold only what this one switch did and nothing written by
    // setup or by an earlier switch in the same test.
    [[nodiscard]] Result<void> set(bool on) {
        m_log.clear();
        return focus::set_focus_mode(m_focus, on);
    }

    // The two check items log under the names given here, which is where entries such as "check
    // focus-toggle true" get their item name.
    struct Items {
        explicit Items(fake::FakeLog& log)
            : focus_toggle(log, "focus-toggle"), invite_copy(log), reduce_effects(log, "reduce-effects"),
              status(log) {}
        fake::FakeCheckItem focus_toggle;
        fake::FakeStatusItem invite_copy;
        fake::FakeCheckItem reduce_effects;
        fake::FakeStatusItem status;
    };

    // Declared first because members are built in declaration order, and the sink, the items and
    // the neighbour lambdas all use this log.
    fake::FakeLog m_log;
    fake::FakeEventSink m_events{m_log};
    Items m_items{m_log};
    std::shared_ptr<overlay::Control> m_control = std::make_shared<overlay::Control>(overlay::ControlItems{
        .focus_toggle = m_items.focus_toggle,
        .invite_copy = m_items.invite_copy,
        .reduce_effects = m_items.reduce_effects,
        .status = m_items.status,
    });
    ManagedState m_state;
    // Each neighbour records a fixed line; the worker also records the overlay state as an integer
    // when it is spawned, so the expected lists show whether the state changed before the worker
    // ran.
    focus::Focus m_focus{
        .events = m_events,
        .state = m_state,
        .neighbours = {
            .stop_local_play = [this] { m_log.record("stop local play"); },
            .close_chat = [this] { m_log.record("close chat"); },
            .clear_drag_regions = [this] { m_log.record("clear drag regions"); },
            .spawn_overlay_worker =
                [this] {
                    m_log.record("overlay worker for " +
                                 std::to_string(static_cast<int>(m_control->overlay_state.load())));
                },
        },
    };
};

// One row of the switch table: the target value, the overlay state before and after, and the exact
// log the switch must leave.
struct SwitchCase {
    std::string description;
    bool on;
    OverlayState before;
    OverlayState after;
    std::vector<std::string> effects;
};

class FocusSwitchTest : public FocusTest, public ::testing::WithParamInterface<SwitchCase> {};

// Play ends and the chat editor closes before the overlay is asked away or back; the page and
// the check mark hear of it last. During an exit no worker starts.
TEST_P(FocusSwitchTest, RunsItsEffectsInOrder) {
    // Starts from the opposite value, because switching to the value already held logs nothing at
    // all.
    m_control->focus_mode = !GetParam().on;
    m_control->overlay_state = GetParam().before;

    ASSERT_TRUE(set(GetParam().on).ok());

    EXPECT_EQ(m_control->focus_mode.load(), GetParam().on);
    EXPECT_EQ(m_control->overlay_state.load(), GetParam().after);
    EXPECT_EQ(m_log.entries(), GetParam().effects);
}

// Only turning on clears drag regions. The two off rows start hidden and stopped, yet both log
// "worker for 0", so the number is the state after the switch.
INSTANTIATE_TEST_SUITE_P(Focus, FocusSwitchTest,
                         ::testing::ValuesIn(std::vector<SwitchCase>{
                             {"on_while_shown",
                              true,
                              OverlayState::shown,
                              OverlayState::hidden,
                              {"stop local play", "close chat", "clear drag regions", "overlay worker for 1",
                               "emit main focus-changed true", "check focus-toggle true"}},
                             {"off_brings_back_an_overlay_the_user_had_hidden",
                              false,
                              OverlayState::hidden,
                              OverlayState::shown,
                              {"stop local play", "close chat", "overlay worker for 0",
                               "emit main focus-changed false", "check focus-toggle false"}},
                             {"off_brings_back_a_stopped_overlay",
                              false,
                              OverlayState::stopped,
                              OverlayState::shown,
                              {"stop local play", "close chat", "overlay worker for 0",
                               "emit main focus-changed false", "check focus-toggle false"}},
                             {"on_while_exiting",
                              true,
                              OverlayState::exiting,
                              OverlayState::exiting,
                              {"stop local play", "close chat", "clear drag regions",
                               "emit main focus-changed true", "check focus-toggle true"}},
                             {"off_while_exiting",
                              false,
                              OverlayState::exiting,
                              OverlayState::exiting,
                              {"stop local play", "close chat", "emit main focus-changed false",
                               "check focus-toggle false"}},
                         }),
                         [](const auto& row) { return row.param.description; });

// Starts stopped, a state the off rows show would otherwise be brought back to shown; the loop
// checks both values in one fixture because set clears the log each time.
TEST_F(FocusTest, SwitchingToTheCurrentValueDoesNothing) {
    for (const bool on : {false, true}) {
        m_control->focus_mode = on;
        m_control->overlay_state = OverlayState::stopped;

        ASSERT_TRUE(set(on).ok());

        EXPECT_TRUE(m_log.entries().empty());
        EXPECT_EQ(m_control->overlay_state.load(), OverlayState::stopped);
    }
}

// failing lists log entries FakeLog is told to fail, and a failed entry is left out of the log:
// the check_mark row ends on the event, not on the check mark.
struct FailureCase {
    std::string description;
    std::vector<std::string> failing;
    std::optional<std::string> error;
    // What the log ends with: the effects that got through.
    std::string last_effect;
};

class FocusFailureTest : public FocusTest, public ::testing::WithParamInterface<FailureCase> {};

// The check mark is set even when the event fails; its failure wins over the event's, and
// neither undoes the switch.
TEST_P(FocusFailureTest, TheCheckMarksFailureWinsOverTheEvents) {
    for (const auto& entry : GetParam().failing) {
        m_log.fail(entry);
    }

    const auto switched = set(true);

    EXPECT_EQ(switched.ok() ? std::nullopt : std::optional(switched.error().text), GetParam().error);
    EXPECT_TRUE(m_control->focus_mode.load());
    // The overlay is hidden in every row, because the failures come after the overlay was switched
    // and nothing rolls the switch back.
    EXPECT_EQ(m_control->overlay_state.load(), OverlayState::hidden);
    EXPECT_EQ(m_log.entries().back(), GetParam().last_effect);
}

INSTANTIATE_TEST_SUITE_P(Focus, FocusFailureTest,
                         ::testing::ValuesIn(std::vector<FailureCase>{
                             {"event",
                              {"emit main focus-changed true"},
                              "emit main focus-changed true failed",
                              "check focus-toggle true"},
                             {"check_mark",
                              {"check focus-toggle true"},
                              "focus-toggle item failed",
                              "emit main focus-changed true"},
                             {"both",
                              {"emit main focus-changed true", "check focus-toggle true"},
                              "focus-toggle item failed",
                              "overlay worker for 1"},
                         }),
                         [](const auto& row) { return row.param.description; });

TEST_F(FocusTest, WithoutControlNothingSwitches) {
    ManagedState empty;
    // Reuses the fixture's neighbours, so any effect that ran would still land in m_log, which
    // must stay empty.
    focus::Focus without{.events = m_events, .state = empty, .neighbours = m_focus.neighbours};

    EXPECT_FALSE(focus::set_focus_mode(without, true).ok());
    EXPECT_TRUE(m_log.entries().empty());
}

} // namespace
} // namespace pebblewick
