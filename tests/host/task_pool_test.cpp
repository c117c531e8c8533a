/*
 * Checks TaskPool through spawn and its destructor. A throwing task leaves its worker able to run
 * the next task. The pool adds threads up to its limit while every task blocks. Destroying the
 * pool runs everything still queued.
 */
#include "support/task_pool.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

namespace pebblewick {
namespace {

TEST(TaskPool, ThrowingTaskDoesNotTakeItsThreadDown) {
    TaskPool pool("test pool", 1);
    std::promise<void> ran;
    pool.spawn([] { throw std::runtime_error("task failed"); });
    pool.spawn([&] { ran.set_value(); });
    // With one thread, the second task runs only if the worker survived the first task's
    // exception. The 10 s bound turns a hang into a failure.
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the task after a throwing one never ran: its thread died with the throw";
}

TEST(TaskPool, GrowsUpToItsLimitWhenTasksBlock) {
    constexpr int threads = 8;
    TaskPool pool("blocking", threads);
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int saw_all_running = 0;
    int finished = 0;
    // Each task waits, for a while at most, until all of them run at the same time.
    for (int index = 0; index < threads; ++index) {
        pool.spawn([&] {
            std::unique_lock lock(mutex);
            ++running;
            changed.notify_all();
            // With a predicate, wait_for returns true only if all eight tasks were running at the
            // same moment. A pool that did not grow would let each waiter time out after 10 s and
            // count nothing.
            if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == threads; })) {
                ++saw_all_running;
            }
            ++finished;
            changed.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    // Waiting on finished rather than on running makes sure every task has left the shared locals
    // before the test returns.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return finished == threads; }));
    EXPECT_EQ(saw_all_running, threads) << "the pool did not grow to run every blocked task at once";
}

TEST(TaskPool, DestructionRunsWhatIsQueued) {
    std::atomic<int> ran{0};
    {
        TaskPool pool("fixed", 1);
        for (int index = 0; index < 50; ++index) {
            pool.spawn([&] { ++ran; });
        }
    }
    // The pool's scope ends before this check, so its destructor must have run all 50 queued tasks
    // on the single thread.
    EXPECT_EQ(ran.load(), 50);
}

} // namespace
} // namespace pebblewick
