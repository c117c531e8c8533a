/*
 * Tests the focus_read and focus_set commands on the wired host. It covers the value they read and
 * write, the main-only guard, the tray's focus-toggle check item that follows the value, and the
 * events the main and overlay pages hear. Set-up listens for focus-changed on main and local-input
 * on the overlay, then clears the log, so each test sees only what its own calls produce;
 * emitted() picks the events out of that log. Further tests cover turning focus on during play,
 * during an exit and when the tray update fails.
 */
#include "records/local_session.hpp"
#include "wired_host_fixture.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace pebblewick {
namespace {

using testing::Answer;
using testing::WiredHostTest;

class FocusCommandsTest : public WiredHostTest {
  protected:
    // Clearing after listen keeps the set-up's own entries out of every check.
    void SetUp() override {
        set_up_host();
        listen("main", "focus-changed");
        listen("overlay", "local-input");
        m_log.clear();
    }
    // Keeps only the entries that start with "emit ", in log order, dropping tray and window
    // entries.
    [[nodiscard]] std::vector<std::string> emitted() const {
        std::vector<std::string> found;
        std::ranges::copy_if(m_log.entries(), std::back_inserter(found),
                             [](const std::string& entry) { return entry.starts_with("emit "); });
        return found;
    }
};

// One page call and the answer it must get: the answer's kind plus its JSON text.
struct CallCase {
    std::string description;
    std::string label;
    std::string command;
    std::string args;
    Answer::Kind kind;
    std::string answer;
};

class FocusCallTest : public FocusCommandsTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(FocusCallTest, AnswersThePage) {
    // Both windows pass the access table, so the command's own guard answers.
    m_access = AccessTable({{"focus_read", {"main", "overlay"}}, {"focus_set", {"main", "overlay"}}});

    const auto answer = call(GetParam().label, GetParam().command, GetParam().args);

    EXPECT_EQ(answer.kind, GetParam().kind);
    EXPECT_EQ(answer.json, GetParam().answer);
}

// Focus starts off, so setting it to false is a call with the current value, and it still resolves
// with null.
INSTANTIATE_TEST_SUITE_P(
    Focus, FocusCallTest,
    ::testing::ValuesIn(std::vector<CallCase>{
        {"read_at_start", "main", "focus_read", "{}", Answer::Kind::resolved, "false"},
        {"set", "main", "focus_set", R"({"focused":true})", Answer::Kind::resolved, "null"},
        {"set_to_the_current_value", "main", "focus_set", R"({"focused":false})", Answer::Kind::resolved,
         "null"},
        {"read_from_the_overlay", "overlay", "focus_read", "{}", Answer::Kind::rejected, R"("MAIN_ONLY")"},
        {"set_from_the_overlay", "overlay", "focus_set", R"({"focused":true})", Answer::Kind::rejected,
         R"("MAIN_ONLY")"},
    }),
    [](const auto& row) { return row.param.description; });

TEST_F(FocusCommandsTest, SetThenReadGivesTheNewValueAndTheTrayFollows) {
    ASSERT_EQ(call("main", "focus_set", R"({"focused":true})").kind, Answer::Kind::resolved);

    EXPECT_EQ(call("main", "focus_read", "{}").json, "true");
    EXPECT_TRUE(m_tray->item("focus-toggle")->checked());
    EXPECT_EQ(emitted().back(), "emit main focus-changed true");
}

TEST_F(FocusCommandsTest, SettingTheCurrentValueSendsNothing) {
    ASSERT_EQ(call("main", "focus_set", R"({"focused":false})").kind, Answer::Kind::resolved);

    EXPECT_TRUE(emitted().empty());
    // Besides sending no event, an unchanged value logs no tray entry at all.
    EXPECT_TRUE(m_log.entries().empty());
}

// While playing, play ends before the overlay is asked away, and the page hears of focus last.
TEST_F(FocusCommandsTest, TurningFocusOnWhilePlayingEndsPlayFirst) {
    const auto session = m_runtime.state.find<local_game::LocalSession>();
    session->playing = true;
    // Counted before the call, so the check below sees exactly what the call itself added to the
    // pool.
    const auto waiting = m_pool.waiting();

    ASSERT_EQ(call("main", "focus_set", R"({"focused":true})").kind, Answer::Kind::resolved);

    EXPECT_FALSE(session->play_active());
    EXPECT_EQ(emitted(), (std::vector<std::string>{R"(emit overlay local-input "stop")",
                                                   "emit main focus-changed true"}));
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::hidden);
    // Turning focus on hides the overlay and leaves one more task waiting in the pool.
    EXPECT_EQ(m_pool.waiting(), waiting + 1);
}

TEST_F(FocusCommandsTest, DuringAnExitNoOverlayWorkerStarts) {
    // With the overlay exiting, each focus change still sends "stop" and focus-changed and moves
    // the tray. It adds no pool task and leaves the state at exiting.
    control().overlay_state = overlay::OverlayState::exiting;
    const auto waiting = m_pool.waiting();

    ASSERT_EQ(call("main", "focus_set", R"({"focused":true})").kind, Answer::Kind::resolved);
    ASSERT_EQ(call("main", "focus_set", R"({"focused":false})").kind, Answer::Kind::resolved);

    EXPECT_EQ(m_pool.waiting(), waiting);
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::exiting);
    EXPECT_EQ(emitted(), (std::vector<std::string>{
                             R"(emit overlay local-input "stop")", "emit main focus-changed true",
                             R"(emit overlay local-input "stop")", "emit main focus-changed false"}));
    EXPECT_FALSE(m_tray->item("focus-toggle")->checked());
}

TEST_F(FocusCommandsTest, AFailedSwitchAnswersFocusChangeFailedAndKeepsTheNewValue) {
    // Makes the tray's check entry fail, so switching to true fails at the tray step.
    m_log.fail("check focus-toggle true");

    const auto answer = call("main", "focus_set", R"({"focused":true})");

    EXPECT_EQ(answer.kind, Answer::Kind::rejected);
    EXPECT_EQ(answer.json, R"("FOCUS_CHANGE_FAILED")");
    // The read still answers true: the failure is reported, but the new value is not rolled back.
    EXPECT_EQ(call("main", "focus_read", "{}").json, "true");
    EXPECT_TRUE(std::ranges::none_of(m_log.entries(), [](const std::string& entry) {
        return entry.starts_with("stderr ");
    })) << "the cause is dropped, not logged";
}

} // namespace
} // namespace pebblewick
