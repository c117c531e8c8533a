#pragma once

#include "main/dispatch_command.hpp"
#include "platform/command_bridge.hpp"

#include <atomic>
#include <future>
#include <memory>
#include <string>

namespace pebblewick::testing {

struct Answer {
    enum class Kind { resolved, rejected };
    Kind kind;
    std::string json;
};

// Records the one answer of a call and counts every answer, so a second one shows up.
class RecordingReply final : public platform::CommandReply {
  public:
    RecordingReply(std::shared_ptr<std::promise<Answer>> answer, std::shared_ptr<std::atomic<int>> answers)
        : m_answer(std::move(answer)), m_answers(std::move(answers)) {}

    void resolve(std::string json_value) override { record({Answer::Kind::resolved, std::move(json_value)}); }
    void reject(std::string json_value) override { record({Answer::Kind::rejected, std::move(json_value)}); }

  private:
    void record(Answer answer) {
        if (m_answers->fetch_add(1) == 0) {
            m_answer->set_value(std::move(answer));
        }
    }

    std::shared_ptr<std::promise<Answer>> m_answer;
    std::shared_ptr<std::atomic<int>> m_answers;
};

// The bridge as the platform sees it: one access table, one command table, one task runtime.
struct TestBridge {
    TestBridge(AccessTable table, TaskPool& pool) : access(std::move(table)), task_runtime(pool) {}

    [[nodiscard]] CommandRegistry& commands() { return registry; }

    AccessTable access;
    CommandRegistry registry;
    TaskPool& task_runtime;
};

struct PendingCall {
    std::future<Answer> answer;
    std::shared_ptr<std::atomic<int>> answers;
};

inline PendingCall send(TestBridge& bridge, std::string label, std::string name, std::string raw_args) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answers = std::make_shared<std::atomic<int>>(0);
    PendingCall pending{promise->get_future(), answers};
    dispatch_command(bridge.access, bridge.registry, bridge.task_runtime,
                     {std::move(label), std::move(name), std::move(raw_args)},
                     std::make_unique<RecordingReply>(promise, answers));
    return pending;
}

inline Answer call(TestBridge& bridge, std::string label, std::string name, std::string raw_args) {
    return send(bridge, std::move(label), std::move(name), std::move(raw_args)).answer.get();
}

} // namespace pebblewick::testing
