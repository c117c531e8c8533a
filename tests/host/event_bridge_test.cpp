/*
 * Tests EventBridge, which pages reach through the listen and unlisten commands on a TestBridge
 * and which forwards emitted events to a platform EventSink. The sink here posts each event to a
 * fake main thread and records it only when run_pending() drains that queue. This lets a test
 * check both that emit returns before delivery and what reached each window label, in what order.
 * Parameterized rows check how bad listen arguments are refused.
 */
#include "bridge/event_bridge.hpp"
#include "bridge_test_support.hpp"
#include "platform/fake/fake_main_thread.hpp"

#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

namespace pebblewick {
namespace {

using nlohmann::json;
using testing::Answer;

// One event as the main thread handed it to a page. It is compared whole, so a test can match the
// exact delivered sequence.
struct Delivery {
    std::string label;
    std::string event;
    std::string payload;

    friend bool operator==(const Delivery&, const Delivery&) = default;
};

// Stands where the GTK delivery sits: it queues each event to the main thread, as the real
// windows must, and records what the main thread hands to the pages.
class MainThreadWindows final : public platform::EventSink {
  public:
    explicit MainThreadWindows(platform::MainThread& main_thread) : m_main_thread(main_thread) {}

    // Returns success as soon as the task is queued; nothing is recorded until the main thread
    // runs it. A missing label is recorded as "*".
    Result<void> emit(std::optional<std::string> label, std::string event,
                      std::string payload_json) override {
        m_main_thread.post(
            [this, delivery = Delivery{label.value_or("*"), std::move(event), std::move(payload_json)}] {
                std::lock_guard lock(m_mutex);
                m_delivered.push_back(delivery);
            });
        return {};
    }

    std::vector<Delivery> delivered() const {
        std::lock_guard lock(m_mutex);
        return m_delivered;
    }

  private:
    platform::MainThread& m_main_thread;
    // Mutable so the const delivered() can lock it. It guards the list between the thread running
    // the posted tasks and any reader.
    mutable std::mutex m_mutex;
    std::vector<Delivery> m_delivered;
};

class EventBridgeTest : public ::testing::Test {
  protected:
    // Registers the event commands before any test calls listen. Member order puts m_main_thread,
    // m_windows and m_events ahead of this, and m_task_runtime ahead of m_bridge.
    EventBridgeTest() { EXPECT_TRUE(m_events.add_commands(m_bridge.commands()).ok()); }

    // The handler goes in as raw JSON, so refusal rows can pass values that are not a u32.
    Answer listen(const std::string& label, const std::string& event, json handler) {
        return testing::call(m_bridge, label, "plugin:event|listen",
                             json{{"event", event}, {"handler", handler}}.dump());
    }

    Answer unlisten(const std::string& label, const std::string& event, json id) {
        return testing::call(m_bridge, label, "plugin:event|unlisten",
                             json{{"event", event}, {"eventId", id}}.dump());
    }

    fake::FakeMainThread m_main_thread;
    MainThreadWindows m_windows{m_main_thread};
    EventBridge m_events{m_windows};
    TaskPool m_task_runtime{"task runtime", 1};
    testing::TestBridge m_bridge{default_access_table(), m_task_runtime};
};

TEST_F(EventBridgeTest, DeliversOnlyToListeningWindows) {
    EXPECT_EQ(listen("main", "local-reset", 7).json, "7");
    EXPECT_EQ(listen("overlay", "overlay-effects-changed", 1).json, "1");
    EXPECT_EQ(listen("chat", "overlay-effects-changed", 2).json, "2");

    // A labelled event goes to that window only if it listens for that name. The overlay listens
    // for overlay-effects-changed, not local-reset, so the second emit's "false" is dropped.
    EXPECT_TRUE(m_events.emit("main", "local-reset", "true").ok());
    EXPECT_TRUE(m_events.emit("overlay", "local-reset", "false").ok());
    // With no label, the bridge sends one copy to each listening window, under that window's own
    // label rather than "*".
    EXPECT_TRUE(m_events.emit(std::nullopt, "overlay-effects-changed", "true").ok());
    m_main_thread.run_pending();

    EXPECT_EQ(m_windows.delivered(), (std::vector<Delivery>{{"main", "local-reset", "true"},
                                                            {"overlay", "overlay-effects-changed", "true"},
                                                            {"chat", "overlay-effects-changed", "true"}}));
}

TEST_F(EventBridgeTest, UnlistenAndForgottenWindowsStopDelivery) {
    ASSERT_EQ(listen("main", "chat-draft", 3).kind, Answer::Kind::resolved);
    ASSERT_EQ(listen("overlay", "network-world", 4).kind, Answer::Kind::resolved);
    EXPECT_EQ(unlisten("main", "chat-draft", 3).json, "null");
    // Forgetting a window drops its listeners, just as unlisten drops one.
    m_events.forget_window("overlay");

    EXPECT_TRUE(m_events.emit("main", "chat-draft", "[\"a\",\"\"]").ok());
    EXPECT_TRUE(m_events.emit("overlay", "network-world", "\"{}\"").ok());
    m_main_thread.run_pending();

    EXPECT_TRUE(m_windows.delivered().empty());
}

struct ListenRefusal {
    std::string description;
    json event;
    json handler;
    std::string expected;
};

class ListenRefusalTest : public EventBridgeTest, public ::testing::WithParamInterface<ListenRefusal> {};

TEST_P(ListenRefusalTest, RefusesWithInvalidArguments) {
    const auto answer = listen("main", GetParam().event, GetParam().handler);
    EXPECT_EQ(answer.kind, Answer::Kind::rejected);
    // The expected message is compared in its JSON-encoded form, as the rejection carries it.
    EXPECT_EQ(answer.json, json(GetParam().expected).dump());
}

// The handler rows cover three ways the u32 check fails: a fraction, a negative, and 4294967296,
// one past the largest u32. Each row's description names its test.
INSTANTIATE_TEST_SUITE_P(
    EventBridge, ListenRefusalTest,
    ::testing::ValuesIn(std::vector<ListenRefusal>{
        {"space_in_name", "local reset", 1,
         "invalid args `event` for command `plugin:event|listen`: Event name must include only alphanumeric "
         "characters, `-`, `/`, `:` and `_`."},
        {"empty_name", "", 1,
         "invalid args `event` for command `plugin:event|listen`: Event name must include only alphanumeric "
         "characters, `-`, `/`, `:` and `_`."},
        {"fractional_handler", "local-reset", 1.5,
         "invalid args `handler` for command `plugin:event|listen`: invalid type: floating point `1.5`, "
         "expected "
         "u32"},
        {"negative_handler", "local-reset", -1,
         "invalid args `handler` for command `plugin:event|listen`: invalid value: integer `-1`, expected "
         "u32"},
        {"handler_beyond_u32", "local-reset", 4294967296ULL,
         "invalid args `handler` for command `plugin:event|listen`: invalid value: integer `4294967296`, "
         "expected "
         "u32"},
    }),
    [](const auto& row) { return row.param.description; });

TEST_F(EventBridgeTest, EventWithoutLiveListenerIsASuccessfulNoOp) {
    EXPECT_TRUE(m_events.emit("overlay", "network-world", "\"{}\"").ok());
    EXPECT_TRUE(m_events.emit(std::nullopt, "chat-opened", "null").ok());
    // With no listener, nothing is posted to the main thread at all.
    EXPECT_EQ(m_main_thread.pending(), 0U);
}

TEST_F(EventBridgeTest, EmitReturnsWhileTheMainThreadIsBusy) {
    ASSERT_EQ(listen("overlay", "character-drag", 1).kind, Answer::Kind::resolved);

    // The test thread is the main thread and does not take a loop turn until the emit returned.
    auto emitted = std::async(std::launch::async,
                              [&] { EXPECT_TRUE(m_events.emit("overlay", "character-drag", "[]").ok()); });
    // The test thread stands in for the main thread and blocks here, so an emit that waited for
    // delivery would never return.
    emitted.get();
    EXPECT_TRUE(m_windows.delivered().empty());

    m_main_thread.run_pending();
    EXPECT_EQ(m_windows.delivered().size(), 1U);
}

TEST_F(EventBridgeTest, EventsFromOneThreadArriveInOrder) {
    constexpr int per_thread = 500;
    const std::vector<std::string> senders{"local-key", "character-drag", "overlay-effects-changed"};
    for (const auto* label : {"main", "overlay", "chat"}) {
        for (const auto& event : senders) {
            ASSERT_EQ(listen(label, event, 1).kind, Answer::Kind::resolved);
        }
    }

    std::vector<std::thread> threads;
    for (const auto& event : senders) {
        // Each thread gets its own copy of event, because the loop variable changes; everything
        // else is shared by reference.
        threads.emplace_back([&, event] {
            for (int index = 0; index < per_thread; ++index) {
                // overlay-effects-changed goes to every listener; the other events go to the
                // overlay only.
                const auto target = event == "overlay-effects-changed"
                                        ? std::optional<std::string>()
                                        : std::optional<std::string>("overlay");
                EXPECT_TRUE(m_events.emit(target, event, std::to_string(index)).ok());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The posted tasks run only after every sender has finished, so delivery order follows the
    // order of posting.
    m_main_thread.run_pending();

    for (const auto* label : {"overlay", "chat"}) {
        for (const auto& event : senders) {
            SCOPED_TRACE(std::string(label) + " " + event);
            std::vector<int> received;
            for (const auto& delivery : m_windows.delivered()) {
                if (delivery.label == label && delivery.event == event) {
                    received.push_back(std::stoi(delivery.payload));
                }
            }
            // Example: chat with local-key is not reached and must get 0 payloads, while overlay
            // with local-key gets all 500.
            const bool reaches_label = event == "overlay-effects-changed" || std::string(label) == "overlay";
            ASSERT_EQ(received.size(), reaches_label ? std::size_t{per_thread} : 0U);
            for (std::size_t index = 0; index < received.size(); ++index) {
                // Each sender's payloads must arrive as 0, 1, 2 and so on, with none lost or
                // swapped, even though the three senders interleave.
                ASSERT_EQ(received[index], static_cast<int>(index));
            }
        }
    }
}

} // namespace
} // namespace pebblewick
