#pragma once

#include "platform/command_bridge.hpp"
#include "platform/fake/fake_log.hpp"

namespace pebblewick::fake {

// Records "emit <label|*> <event> <payload>"; fails, recording nothing, when that entry is set to fail.
class FakeEventSink final : public platform::EventSink {
  public:
    explicit FakeEventSink(FakeLog& log) : m_log(log) {}

    [[nodiscard]] Result<void> emit(std::optional<std::string> label, std::string event,
                                    std::string payload_json) override {
        std::string entry = "emit " + label.value_or("*") + " " + event + " " + payload_json;
        if (m_log.should_fail(entry)) {
            return error(entry + " failed");
        }
        m_log.record(std::move(entry));
        return {};
    }

  private:
    FakeLog& m_log;
};

} // namespace pebblewick::fake
