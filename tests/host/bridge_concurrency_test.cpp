/*
 * Checks the command bridge under concurrency. Two hundred overlapping calls on a four-worker task
 * pool must each get exactly one resolved reply carrying their own argument. A body that throws
 * must still be answered once with a rejection, whether it runs on the main thread or on the task
 * runtime.
 */
#include "bridge_test_support.hpp"

#include <gtest/gtest.h>
#include <latch>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace pebblewick {
namespace {

using nlohmann::json;
using testing::Answer;

TEST(BridgeConcurrency, OverlappingAsynchronousCallsEachGetExactlyOneReply) {
    constexpr int calls = 200;
    TaskPool task_runtime("task runtime", 4);
    testing::TestBridge bridge(default_access_table(), task_runtime);
    // Every body waits until all calls are in flight, so the four workers really overlap.
    std::latch all_sent(1);
    ASSERT_TRUE(bridge.commands()
                    .add(
                        {"credential_write", WindowLabel::main, Runs::task_runtime},
                        [&](const Caller&, std::string credential) -> CommandResult {
                            all_sent.wait();
                            return json(credential);
                        },
                        arguments::Text{"credential"})
                    .ok());

    std::vector<testing::PendingCall> pending;
    for (int index = 0; index < calls; ++index) {
        pending.push_back(testing::send(bridge, "main", "credential_write",
                                        json{{"credential", std::to_string(index)}}.dump()));
    }
    // A single count-down opens the latch for every waiting body at once.
    all_sent.count_down();

    for (int index = 0; index < calls; ++index) {
        // The answer for index 5 must be the JSON string "5", which shows that replies are not
        // crossed between calls.
        const auto answer = pending[static_cast<std::size_t>(index)].answer.get();
        EXPECT_EQ(answer.kind, Answer::Kind::resolved);
        EXPECT_EQ(answer.json, json(std::to_string(index)).dump());
    }
    for (const auto& call : pending) {
        // The per-call counter catches a second reply that reading the first answer alone would
        // miss.
        EXPECT_EQ(call.answers->load(), 1);
    }
}

struct ThrowingCase {
    std::string description;
    Runs runs;
};

class ThrowingBodyTest : public ::testing::TestWithParam<ThrowingCase> {};

// A body that throws would otherwise leave the page's promise pending for ever.
TEST_P(ThrowingBodyTest, IsStillAnsweredOnce) {
    TaskPool task_runtime("task runtime", 2);
    testing::TestBridge bridge(default_access_table(), task_runtime);
    ASSERT_TRUE(bridge.commands()
                    .add({"credential_read", WindowLabel::main, GetParam().runs},
                         [](const Caller&) -> CommandResult { throw std::runtime_error("disk on fire"); })
                    .ok());

    auto pending = testing::send(bridge, "main", "credential_read", "{}");
    const auto answer = pending.answer.get();

    EXPECT_EQ(answer.kind, Answer::Kind::rejected);
    // The rejection carries a fixed message naming the command, not the exception's text.
    EXPECT_EQ(answer.json, json("Command credential_read failed").dump());
    EXPECT_EQ(pending.answers->load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Bridge, ThrowingBodyTest,
                         ::testing::ValuesIn(std::vector<ThrowingCase>{{"main_thread", Runs::main_thread},
                                                                       {"task_runtime", Runs::task_runtime}}),
                         [](const auto& row) { return row.param.description; });

} // namespace
} // namespace pebblewick
