#include "support/task_pool.hpp"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>

namespace pebblewick {
namespace {

TEST(TaskPool, ThrowingTaskDoesNotTakeItsThreadDown) {
    TaskPool pool("test pool", 1);
    std::promise<void> ran;
    pool.spawn([] { throw std::runtime_error("task failed"); });
    pool.spawn([&] { ran.set_value(); });
    ran.get_future().get();
}

TEST(TaskPool, GrowsUpToItsLimitWhenTasksBlock) {
    constexpr int threads = 8;
    TaskPool pool("blocking", threads);
    // All tasks can only finish once all are running at the same time.
    std::latch all_running(threads);
    std::atomic<int> finished{0};
    for (int index = 0; index < threads; ++index) {
        pool.spawn([&] {
            all_running.arrive_and_wait();
            ++finished;
        });
    }
    all_running.wait();
    while (finished.load() != threads) {
        std::this_thread::yield();
    }
}

TEST(TaskPool, DestructionRunsWhatIsQueued) {
    std::atomic<int> ran{0};
    {
        TaskPool pool("fixed", 1);
        for (int index = 0; index < 50; ++index) {
            pool.spawn([&] { ++ran; });
        }
    }
    EXPECT_EQ(ran.load(), 50);
}

} // namespace
} // namespace pebblewick
