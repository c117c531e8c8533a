/*
 * Tests how toggle_play chooses between closing chat, stopping local play, doing nothing and
 * starting the key capture. It also checks the stderr line on_toggle_hotkey writes when the switch
 * fails. The fixture's callbacks record into one log and read the focus mode, network permission
 * and start failure from the current row. The chat and session flags are stored in the test body
 * just before the call.
 */
#include "controls/toggle_play.hpp"
#include "platform/fake/fake_diagnostics.hpp"
#include "platform/fake/fake_log.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace pebblewick::controls {
namespace {

// Fields in the order the rows list them: the flags set before the call, the error the capture
// start returns, the expected callback log and the expected error text.
struct ToggleCase {
    std::string description;
    bool chat_open;
    bool capturing;
    bool playing;
    bool focus_mode;
    bool network_allows;
    std::optional<std::string> start_failure;
    std::vector<std::string> calls;
    std::optional<std::string> error;
};

class TogglePlayTest : public ::testing::TestWithParam<ToggleCase> {
  protected:
    fake::FakeLog m_log;
    fake::FakeDiagnostics m_diagnostics{m_log};
    chat::ChatState m_chat;
    local_game::LocalSession m_session;
    // GetParam() is static, so even the lambdas that capture nothing can read the current row.
    PlayToggle m_toggle{
        .chat = m_chat,
        .session = m_session,
        .close_chat = [this] { m_log.record("close chat"); },
        .stop_local_play = [this] { m_log.record("stop play"); },
        .focus_mode_on = [] { return GetParam().focus_mode; },
        .network_play_allowed = [] { return GetParam().network_allows; },
        .start_key_capture = [this]() -> Result<void> {
            m_log.record("start capture");
            if (GetParam().start_failure) {
                return error(*GetParam().start_failure);
            }
            return {};
        },
    };
};

// The first rule that applies wins.
TEST_P(TogglePlayTest, ClosesChatStopsPlayOrStartsTheCapture) {
    const auto& c = GetParam();
    m_chat.is_open.store(c.chat_open);
    m_session.capturing.store(c.capturing);
    m_session.playing.store(c.playing);

    const auto toggled = toggle_play(m_toggle);

    EXPECT_EQ(m_log.entries(), c.calls);
    // The call succeeds exactly when the row expects no error. A failed capture start comes back
    // as the toggle's own error.
    EXPECT_EQ(toggled.ok(), !c.error.has_value());
    if (c.error) {
        EXPECT_EQ(toggled.error().text, *c.error);
    }
}

// The rows show the order of the rules. An open chat is closed, even while playing. Next, a
// session that is playing or starting the capture is stopped, even in focus mode or with network
// play refused. Next, focus mode or refused network play does nothing. Only an idle session with
// network play allowed starts the capture.
INSTANTIATE_TEST_SUITE_P(
    Controls, TogglePlayTest,
    ::testing::Values(
        ToggleCase{"chat_open_closes_chat_even_while_playing",
                   true,
                   false,
                   true,
                   false,
                   true,
                   {},
                   {"close chat"},
                   {}},
        ToggleCase{"playing_stops", false, false, true, false, true, {}, {"stop play"}, {}},
        ToggleCase{"starting_capture_stops", false, true, false, false, true, {}, {"stop play"}, {}},
        ToggleCase{
            "playing_in_focus_mode_still_stops", false, false, true, true, false, {}, {"stop play"}, {}},
        ToggleCase{"focus_mode_does_nothing", false, false, false, true, true, {}, {}, {}},
        ToggleCase{"offline_or_recovering_does_nothing", false, false, false, false, false, {}, {}, {}},
        ToggleCase{"idle_starts_the_capture", false, false, false, false, true, {}, {"start capture"}, {}},
        ToggleCase{"failed_start_is_the_answer",
                   false,
                   false,
                   false,
                   false,
                   true,
                   "CONTROLS_UNAVAILABLE",
                   {"start capture"},
                   "CONTROLS_UNAVAILABLE"}),
    [](const auto& row) { return row.param.description; });

TEST(ToggleHotkeyPress, WritesAFailedSwitchToStandardError) {
    fake::FakeLog log;
    fake::FakeDiagnostics diagnostics{log};
    chat::ChatState chat;
    local_game::LocalSession session;
    PlayToggle toggle{
        .chat = chat,
        .session = session,
        .close_chat = [] {},
        .stop_local_play = [] {},
        .focus_mode_on = [] { return false; },
        .network_play_allowed = [] { return true; },
        .start_key_capture = []() -> Result<void> { return error("no thread"); },
    };

    // The capture start fails, and the hotkey handler turns the error into one stderr line through
    // the diagnostics.
    on_toggle_hotkey(toggle, diagnostics);

    EXPECT_EQ(log.entries(), std::vector<std::string>{"stderr Could not switch PLAY: no thread"});
}

} // namespace
} // namespace pebblewick::controls
