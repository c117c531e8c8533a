#pragma once

#include "platform/fake/fake_log.hpp"
#include "platform/foreground_windows.hpp"

#include <string>

namespace pebblewick::fake {

// Records "activate <handle>"; fails, recording nothing, when that entry is set to fail. Which
// handles still name shown windows is the test's business: every one counts as shown.
class FakeForegroundWindows final : public platform::ForegroundWindows {
  public:
    explicit FakeForegroundWindows(FakeLog& log) : m_log(log) {}

    [[nodiscard]] Result<void> activate_if_shown(std::uint64_t handle) override {
        std::string entry = "activate " + std::to_string(handle);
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
