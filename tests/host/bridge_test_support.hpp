#pragma once

#include "bridge/dispatch_command.hpp"
#include "platform/command_bridge.hpp"
#include "platform/fake/fake_diagnostics.hpp"
#include "platform/fake/fake_log.hpp"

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
    fake::FakeLog log;
    fake::FakeDiagnostics diagnostics{log};
};

// The message a page sends for a call with these arguments, as the host script writes it; no
// arguments at all leaves out "args".
inline std::string page_message_text(const std::string& name, const std::string& raw_args) {
    const std::string command = "{\"command\":" + nlohmann::json(name).dump();
    return raw_args.empty() ? command + "}" : command + ",\"args\":" + raw_args + "}";
}

struct PendingCall {
    std::future<Answer> answer;
    std::shared_ptr<std::atomic<int>> answers;
};

// Sends `text` exactly as written, as a page's message.
inline PendingCall send_message(TestBridge& bridge, std::string label, std::string text) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answers = std::make_shared<std::atomic<int>>(0);
    PendingCall pending{promise->get_future(), answers};
    dispatch_command(CommandBridge{.access = bridge.access,
                                   .commands = bridge.registry,
                                   .task_runtime = bridge.task_runtime,
                                   .diagnostics = bridge.diagnostics},
                     platform::PageMessage{.label = std::move(label), .text = std::move(text)},
                     std::make_unique<RecordingReply>(promise, answers));
    return pending;
}

inline PendingCall send(TestBridge& bridge, std::string label, std::string name, std::string raw_args) {
    return send_message(bridge, std::move(label), page_message_text(name, raw_args));
}

inline Answer call(TestBridge& bridge, std::string label, std::string name, std::string raw_args) {
    return send(bridge, std::move(label), std::move(name), std::move(raw_args)).answer.get();
}

} // namespace pebblewick::testing
