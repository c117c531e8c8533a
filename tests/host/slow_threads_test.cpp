#include "app/wired_host_modules.hpp"
#include "common/stuck_threads.hpp"
#include "keyboard/keyboard.hpp"
#include "keyboard/spawn_capture_thread.hpp"
#include "platform/fake/fake_diagnostics.hpp"
#include "support/thread_gate.hpp"

#include <chrono>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace pebblewick {
namespace {

using namespace std::chrono_literals;

// A capture thread, started through its gate as the keyboard module starts one, that stays in its
// body until `leave` is set; returns once it is in its body.
void start_capture_thread(const std::shared_ptr<ThreadGate>& gate, std::shared_future<void> leave) {
    auto entered = std::make_shared<std::promise<void>>();
    auto in_body = entered->get_future().share();
    EXPECT_TRUE(ThreadGate::start(gate, keyboard::spawn_capture_thread, keyboard::capture_thread_name,
                                  [entered, leave] {
                                      entered->set_value();
                                      leave.wait();
                                  })
                    .ok());
    in_body.wait();
}

struct PatienceCase {
    std::string description;
    std::chrono::milliseconds patience;
    std::string line;
};

void PrintTo(const PatienceCase& row, std::ostream* out) {
    *out << row.description;
}

// The line gives the patience the close had, in the unit that reads right for it.
std::vector<PatienceCase> patience_cases() {
    return {
        {"no_patience", 0ms, "stderr Thread game-input has not ended 0 ms after its stop; waiting for it"},
        {"whole_seconds", 1s, "stderr Thread game-input has not ended 1 s after its stop; waiting for it"},
    };
}

class SlowThreads : public ::testing::TestWithParam<PatienceCase> {};

// What the program does when a thread outlasts its owner's patience: it says which one, and waits
// on however long it takes, since the parts the thread uses go right after the close.
TEST_P(SlowThreads, TheProgramNamesAThreadStillAtWorkAndWaitsOnUntilItEnds) {
    auto gate = std::make_shared<ThreadGate>();
    std::promise<void> leave;
    start_capture_thread(gate, leave.get_future().share());
    fake::FakeLog lines;
    fake::FakeDiagnostics diagnostics(lines);
    std::promise<void> reported;

    auto closed = std::async(std::launch::async, [&] {
        gate->close(GetParam().patience, [&](ThreadGate::Stragglers& stragglers) {
            report_slow_threads(diagnostics, stragglers);
            reported.set_value();
        });
    });
    reported.get_future().wait();

    EXPECT_EQ(lines.entries(), (std::vector<std::string>{GetParam().line}));
    EXPECT_EQ(closed.wait_for(100ms), std::future_status::timeout) << "the close gave up on a thread at work";
    leave.set_value();
    closed.get();
}

INSTANTIATE_TEST_SUITE_P(Patience, SlowThreads, ::testing::ValuesIn(patience_cases()),
                         [](const auto& row) { return row.param.description; });

// In a test, the same thread fails the test by name instead of holding up the whole run. The
// process ends, so nothing is let go under the thread, which never ends.
TEST(SlowThreadsDeathTest, ATestEndsNamingAThreadThatNeverEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto gate = std::make_shared<ThreadGate>();
            std::promise<void> never;
            start_capture_thread(gate, never.get_future().share());
            gate->close(0ms, testing::end_test_when_stuck(100ms));
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "Thread game-input has not ended, 100 ms past");
}

} // namespace
} // namespace pebblewick
