#include "app/exit_flow.hpp"
#include "common/eventually.hpp"
#include "records/local_session.hpp"
#include "records/network_state.hpp"
#include "wired_host_fixture.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace pebblewick {
namespace {

using testing::Answer;
using testing::eventually;

// The page's time to end the program itself, after which the fallback does.
constexpr auto fallback_delay = std::chrono::milliseconds(1250);

const std::string closing = "emit main app-closing null";
const std::string confirm = "emit main app-confirm-exit null";
const std::string play_stopped = R"(emit overlay local-input "stop")";

const std::string hosting_with_guest =
    R"({"mode":"host","snapshot":{"members":[{"role":"host","playerId":"a"},{"role":"guest","playerId":"b"}]}})";

long count(const std::vector<std::string>& entries, const std::string& entry) {
    return std::ranges::count(entries, entry);
}

// The fallback runs on a thread of its own; what it does shows up soon after the fake time allows,
// though a loaded machine may take long to schedule it.
constexpr auto fallback_limit = std::chrono::seconds(20);

class ExitFlowTest : public testing::WiredHostTest {
  protected:
    // A fallback still waiting on the fake time would hold the test's end for good.
    ~ExitFlowTest() override {
        while (m_fallback.valid() &&
               m_fallback.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            m_clock->advance(std::chrono::seconds(1));
        }
    }

    // The host as the user leaves it: the overlay up, the pages listening, the given network
    // record stored and local play running when asked.
    void set_up(const std::string& network_text, bool playing) {
        set_up_host();
        run_next_task();
        listen("main", "app-closing");
        listen("main", "app-confirm-exit");
        listen("overlay", "local-input");
        *m_runtime.state.find<network::NetworkState>()->text.lock().value() = network_text;
        session().playing = playing;
        m_log.clear();
    }

    [[nodiscard]] local_game::LocalSession& session() {
        return *m_runtime.state.find<local_game::LocalSession>();
    }

    [[nodiscard]] Answer request(bool confirmed) {
        return call("main", "app_request_exit",
                    confirmed ? R"({"confirmed":true})" : R"({"confirmed":false})");
    }

    // Runs the fallback on its own thread and lets the fake time pass as far as `until`.
    void run_fallback_until(platform::Clock::Duration until) {
        ASSERT_EQ(m_pool.waiting(), 1U);
        m_fallback = m_pool.start_next();
        m_clock->await_waiting(1);
        m_clock->advance(until);
    }

    std::future<void> m_fallback;
};

struct NoGuestsCase {
    std::string description;
    std::string network_text;
    bool playing;
};

class ExitWithoutGuestsTest : public ExitFlowTest, public ::testing::WithParamInterface<NoGuestsCase> {};

// Nobody would be cut off: the exit begins at once, with one "app-closing" after the clean-up,
// and its fallback ends the program with 0 exactly 1.25 s later.
TEST_P(ExitWithoutGuestsTest, BeginsAtOnceAndEndsWithZeroAfterTheFallback) {
    set_up(GetParam().network_text, GetParam().playing);

    const auto answer = request(false);

    EXPECT_EQ(answer.kind, Answer::Kind::resolved);
    EXPECT_EQ(answer.json, "null");
    auto entries = m_log.entries();
    EXPECT_EQ(count(entries, confirm), 0);
    ASSERT_EQ(count(entries, closing), 1);
    EXPECT_EQ(entries.back(), closing);
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::exiting);
    EXPECT_FALSE(session().play_active());
    EXPECT_FALSE(m_app.exit_code().has_value());

    run_fallback_until(fallback_delay - std::chrono::nanoseconds(1));
    // Time enough for an early exit to show; none must.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(m_app.exit_code().has_value());
    m_clock->advance(std::chrono::nanoseconds(1));
    ASSERT_TRUE(eventually([this] { return m_app.exit_code().has_value(); }, fallback_limit));
    EXPECT_EQ(m_app.exit_code(), 0);
    EXPECT_EQ(count(m_log.entries(), closing), 1);
}

INSTANTIATE_TEST_SUITE_P(
    ExitFlow, ExitWithoutGuestsTest,
    ::testing::ValuesIn(std::vector<NoGuestsCase>{
        {"playing_locally", R"({"mode":"local","snapshot":null})", true},
        {"hosting_alone", R"({"mode":"host","snapshot":{"members":[{"role":"host","playerId":"a"}]}})",
         false},
        {"visiting_another_room",
         R"({"mode":"guest","snapshot":{"members":[{"role":"host","playerId":"a"},{"role":"guest","playerId":"b"}]}})",
         false},
        {"unreadable_record", "{", false},
    }),
    [](const auto& row) { return row.param.description; });

TEST_F(ExitFlowTest, APressWhileExitingChangesNothing) {
    set_up(R"({"mode":"local","snapshot":null})", false);

    for (const bool confirmed : {false, true, false}) {
        EXPECT_EQ(request(confirmed).kind, Answer::Kind::resolved);
    }

    EXPECT_EQ(count(m_log.entries(), closing), 1);
    EXPECT_EQ(m_pool.waiting(), 1U);
}

// Leaving would cut the guests off: main comes forward, play stops and the page is asked to
// confirm; nothing else of the exit happens until it does.
TEST_F(ExitFlowTest, WithGuestsBringsMainForwardStopsPlayAndAsksToConfirm) {
    set_up(hosting_with_guest, true);

    const auto answer = request(false);

    EXPECT_EQ(answer.kind, Answer::Kind::resolved);
    const auto entries = m_log.entries();
    const std::vector<std::string> forward{"window main unminimize", "window main show", "window main focus"};
    const auto forward_at = std::search(entries.begin(), entries.end(), forward.begin(), forward.end());
    ASSERT_NE(forward_at, entries.end());
    const auto stopped = std::ranges::find(entries, play_stopped);
    ASSERT_NE(stopped, entries.end());
    EXPECT_LT(forward_at, stopped);
    EXPECT_EQ(entries.back(), confirm);
    EXPECT_EQ(count(entries, closing), 0);
    EXPECT_FALSE(session().play_active());
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::shown);
    EXPECT_FALSE(control().exiting.load());
    EXPECT_EQ(m_pool.waiting(), 0U);

    m_log.clear();
    EXPECT_EQ(request(true).kind, Answer::Kind::resolved);
    EXPECT_EQ(m_log.entries().back(), closing);
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::exiting);
    EXPECT_EQ(m_pool.waiting(), 1U);
}

TEST_F(ExitFlowTest, WithGuestsAndNoPlayStopsNothing) {
    set_up(hosting_with_guest, false);

    EXPECT_EQ(request(false).kind, Answer::Kind::resolved);

    EXPECT_EQ(count(m_log.entries(), play_stopped), 0);
    EXPECT_EQ(m_log.entries().back(), confirm);
}

class ExitRequestFailureTest : public ExitFlowTest, public ::testing::WithParamInterface<std::string> {};

// The page shows its own text; nothing is written, and nothing of the exit begins.
TEST_P(ExitRequestFailureTest, AnswersExitRequestFailedAndWritesNothing) {
    set_up(hosting_with_guest, false);
    m_log.fail(GetParam());

    const auto answer = request(false);

    EXPECT_EQ(answer.kind, Answer::Kind::rejected);
    EXPECT_EQ(answer.json, R"("EXIT_REQUEST_FAILED")");
    for (const auto& entry : m_log.entries()) {
        EXPECT_FALSE(entry.starts_with("stderr")) << entry;
    }
    EXPECT_EQ(count(m_log.entries(), closing), 0);
    EXPECT_FALSE(control().exiting.load());
    EXPECT_EQ(m_pool.waiting(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    ExitFlow, ExitRequestFailureTest,
    ::testing::Values("window main unminimize", "window main show", "window main focus", confirm),
    [](const auto& row) {
        auto name = row.param;
        std::ranges::replace_if(
            name, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
        return name;
    });

TEST_F(ExitFlowTest, AnUnsentClosingStillLeavesTheFallbackToEndTheProgram) {
    set_up(R"({"mode":"local","snapshot":null})", false);
    m_log.fail(closing);

    EXPECT_EQ(request(false).kind, Answer::Kind::resolved);

    run_fallback_until(fallback_delay);
    ASSERT_TRUE(eventually([this] { return m_app.exit_code().has_value(); }, fallback_limit));
    EXPECT_EQ(m_app.exit_code(), 0);
}

// The page's last call, which also works without an exit request: the clean-up, then the exit
// with 0 at once; no "app-closing" and no fallback.
TEST_F(ExitFlowTest, AppExitAloneCleansUpAndEndsWithZero) {
    set_up(R"({"mode":"local","snapshot":null})", true);

    const auto answer = call("main", "app_exit", "{}");

    EXPECT_EQ(answer.kind, Answer::Kind::resolved);
    EXPECT_EQ(answer.json, "null");
    const auto entries = m_log.entries();
    EXPECT_EQ(entries.back(), "exit 0");
    EXPECT_EQ(count(entries, play_stopped), 1);
    EXPECT_EQ(count(entries, closing), 0);
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::exiting);
    EXPECT_FALSE(control().exiting.load());
    EXPECT_EQ(m_pool.waiting(), 0U);
}

class ExitCommandGuardTest : public ExitFlowTest,
                             public ::testing::WithParamInterface<std::pair<std::string, std::string>> {};

// The access table refuses the overlay before the bridge; should the two ever disagree, the
// command's own guard still lets nothing happen.
TEST_P(ExitCommandGuardTest, AnswersMainOnlyToAnotherWindowAndDoesNothing) {
    set_up(R"({"mode":"local","snapshot":null})", true);
    m_access = AccessTable({{GetParam().first, {"main", "overlay"}}});

    const auto answer = call("overlay", GetParam().first, GetParam().second);

    EXPECT_EQ(answer.kind, Answer::Kind::rejected);
    EXPECT_EQ(answer.json, R"("MAIN_ONLY")");
    EXPECT_TRUE(m_log.entries().empty());
    EXPECT_FALSE(m_app.exit_code().has_value());
    EXPECT_TRUE(session().playing.load());
}

INSTANTIATE_TEST_SUITE_P(ExitFlow, ExitCommandGuardTest,
                         ::testing::Values(std::pair<std::string, std::string>{"app_request_exit",
                                                                               R"({"confirmed":true})"},
                                           std::pair<std::string, std::string>{"app_exit", "{}"}),
                         [](const auto& row) { return row.param.first; });

// A loop that does not end when the fallback asks (a step that hangs on the main thread) is cut
// short a few seconds later, so no invisible program stays behind.
TEST_F(ExitFlowTest, TheBackstopEndsTheProcessWhenTheLoopDoesNotEnd) {
    set_up(R"({"mode":"local","snapshot":null})", false);
    EXPECT_EQ(request(false).kind, Answer::Kind::resolved);

    run_fallback_until(fallback_delay);
    ASSERT_TRUE(eventually([this] { return m_app.exit_code().has_value(); }, fallback_limit));
    m_clock->await_waiting(1);
    m_clock->advance(exit_backstop_delay - std::chrono::nanoseconds(1));
    m_clock->await_waiting(1);
    EXPECT_EQ(count(m_log.entries(), "exit now 0"), 0);
    m_clock->advance(std::chrono::nanoseconds(1));
    m_fallback.get();

    const auto entries = m_log.entries();
    EXPECT_EQ(entries.back(), "exit now 0");
    // The fallback's clean-up ran again before it asked for the exit: play stopped once more.
    const auto asked = std::ranges::find(entries, std::string("exit 0"));
    ASSERT_NE(asked, entries.end());
    EXPECT_EQ(std::count(entries.begin(), asked, play_stopped), 2);
}

} // namespace
} // namespace pebblewick
