/*
 * Tests run_on_main_and_wait with a fake main-thread queue and a fake clock. Called on the main
 * thread, the step runs inline. Called from another thread, the step is queued and the caller
 * waits for one of three outcomes: the step's result, an error once the clock passes five seconds,
 * or an error as soon as the queued step is dropped. Each cross-thread test first calls
 * await_waiting(1), so the caller is known to be blocked before the test drives the queue or the
 * clock.
 */
#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_main_thread.hpp"
#include "platform/run_on_main_and_wait.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace pebblewick {
namespace {

using namespace std::chrono_literals;

class RunOnMainTest : public ::testing::Test {
  protected:
    // std::async with launch::async puts the call off the fake main thread. The step counts its
    // runs in an atomic because it may run on another thread.
    std::future<Result<int>> run_from_pool_thread() {
        return std::async(std::launch::async, [this] {
            return run_on_main_and_wait<int>(m_main_thread, m_clock, [this]() -> Result<int> {
                ++m_steps_run;
                return 42;
            });
        });
    }

    fake::FakeMainThread m_main_thread;
    fake::FakeClock m_clock;
    std::atomic<int> m_steps_run{0};
};

// pending() staying at 0 shows the step ran inline and nothing was queued.
TEST_F(RunOnMainTest, RunsInlineOnTheMainThread) {
    const auto result = run_on_main_and_wait<int>(m_main_thread, m_clock, [this]() -> Result<int> {
        EXPECT_TRUE(m_main_thread.is_current());
        ++m_steps_run;
        return 7;
    });
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), 7);
    EXPECT_EQ(m_steps_run.load(), 1);
    EXPECT_EQ(m_main_thread.pending(), 0U);
}

TEST_F(RunOnMainTest, ReturnsTheStepResultFromTheMainThread) {
    auto result = run_from_pool_thread();
    // Waits until the caller is blocked on the clock, so the step is already queued. Without this
    // wait, run_pending could find the queue still empty.
    m_clock.await_waiting(1);
    EXPECT_EQ(m_main_thread.run_pending(), 1U);

    const auto answer = result.get();
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value(), 42);
}

TEST_F(RunOnMainTest, StepErrorsAreReturned) {
    auto result = std::async(std::launch::async, [this] {
        return run_on_main_and_wait<void>(m_main_thread, m_clock, []() -> Result<void> {
            return error("Overlay remained visible after hiding");
        });
    });
    m_clock.await_waiting(1);
    m_main_thread.run_pending();
    const auto answer = result.get();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "Overlay remained visible after hiding");
}

TEST_F(RunOnMainTest, TimesOutAfterFiveSecondsAndTheLateStepDoesNothing) {
    auto result = run_from_pool_thread();
    m_clock.await_waiting(1);

    // After 4999 ms the caller is still waiting; the next 1 ms brings the total to 5000 ms, which
    // ends the wait.
    m_clock.advance(4999ms);
    EXPECT_EQ(result.wait_for(0s), std::future_status::timeout);
    m_clock.advance(1ms);
    const auto answer = result.get();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "timed out waiting on channel");

    // The step stays queued after the timeout, and running it now does not run its body:
    // m_steps_run stays at 0.
    EXPECT_EQ(m_main_thread.run_pending(), 1U);
    EXPECT_EQ(m_steps_run.load(), 0);
}

TEST_F(RunOnMainTest, StepDroppedByTheLoopAnswersAtOnce) {
    auto result = run_from_pool_thread();
    m_clock.await_waiting(1);
    // The clock is never advanced here, so the error comes from dropping the step, not from the
    // timeout.
    m_main_thread.discard_pending();

    const auto answer = result.get();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "channel is empty and sending half is closed");
    EXPECT_EQ(m_steps_run.load(), 0);
}

} // namespace
} // namespace pebblewick
