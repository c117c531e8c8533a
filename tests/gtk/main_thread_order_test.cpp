/*
 * Checks when GtkMainThread::run_or_post runs work at once and when it queues it behind work
 * already posted. The parameterised test places nothing, a post from another thread, or a post
 * from the main thread ahead of the main thread's own run_or_post, and records the order in which
 * the callbacks run. The second test posts two tasks and has the first call run_or_post while the
 * queue drains. All callbacks append to one vector, and the expected contents pin down the order.
 */
#include "gtk_test_support.hpp"
#include "platform/gtk/gtk_main_thread.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace pebblewick::gtk {
namespace {

using testing_support::pump_until;

struct OrderCase {
    const char* description;
    // What waits before the main thread's own run_or_post: nothing, work posted from another
    // thread, or work posted from the main thread.
    enum class Waiting { nothing, other_thread, main_thread } waiting;
};

class MainThreadOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(MainThreadOrder, RunsAtOnceOnlyWhenNothingPostedBeforeWaits) {
    GtkMainThread main_thread;
    std::vector<std::string> ran;
    if (GetParam().waiting == OrderCase::Waiting::other_thread) {
        // The thread is joined before run_or_post is called, so its post is already queued when
        // the main thread's own call comes.
        std::thread([&] { main_thread.post([&] { ran.emplace_back("waiting"); }); }).join();
    } else if (GetParam().waiting == OrderCase::Waiting::main_thread) {
        main_thread.post([&] { ran.emplace_back("waiting"); });
    }

    // Called from the main thread, so the only thing that decides between running and queueing is
    // whether earlier work is still waiting.
    main_thread.run_or_post([&] { ran.emplace_back("own"); });

    if (GetParam().waiting == OrderCase::Waiting::nothing) {
        // With nothing queued, the callback has already run before run_or_post returns, and the
        // loop is never pumped.
        EXPECT_EQ(ran, std::vector<std::string>{"own"}) << "ran at once";
        return;
    }
    // In both waiting cases run_or_post must queue behind the earlier post. Nothing may have run
    // until the loop is pumped, or "own" would come first.
    EXPECT_TRUE(ran.empty()) << "waited for the loop";
    ASSERT_TRUE(pump_until([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"waiting", "own"}));
}

INSTANTIATE_TEST_SUITE_P(
    Waiting, MainThreadOrder,
    testing::Values(OrderCase{"nothing", OrderCase::Waiting::nothing},
                    OrderCase{"posted_by_another_thread", OrderCase::Waiting::other_thread},
                    OrderCase{"posted_by_the_main_thread", OrderCase::Waiting::main_thread}),
    [](const testing::TestParamInfo<OrderCase>& param_info) { return param_info.param.description; });

// Both posts are queued before the loop runs. "from first" is requested while that queue drains,
// so it is queued and runs after "second". That gives first, second, from first, not first, from
// first, second.
TEST(MainThreadOrderInBatch, WorkOfADrainedTaskFollowsTheRestOfItsBatch) {
    GtkMainThread main_thread;
    std::vector<std::string> ran;
    main_thread.post([&] {
        ran.emplace_back("first");
        main_thread.run_or_post([&] { ran.emplace_back("from first"); });
    });
    main_thread.post([&] { ran.emplace_back("second"); });

    ASSERT_TRUE(pump_until([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "from first"}));
}

} // namespace
} // namespace pebblewick::gtk
