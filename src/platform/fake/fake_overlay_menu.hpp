#pragma once

#include "platform/fake/fake_log.hpp"
#include "platform/immediate_exit.hpp"
#include "platform/menu_item.hpp"

#include <string>

namespace pebblewick::fake {

// Records "status <text>" and "status enabled true|false"; fails when that entry is set to fail.
class FakeStatusItem final : public platform::MenuItem {
  public:
    explicit FakeStatusItem(FakeLog& log) : m_log(log) {}
    [[nodiscard]] Result<void> set_text(std::string text) override;
    [[nodiscard]] Result<void> set_enabled(bool enabled) override;

  private:
    FakeLog& m_log;
};

// Records "check <name> true|false"; fails when that entry is set to fail.
class FakeCheckItem final : public platform::CheckMenuItem {
  public:
    FakeCheckItem(FakeLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    [[nodiscard]] Result<void> set_checked(bool checked) override;

  private:
    FakeLog& m_log;
    std::string m_name;
};

// Records "exit now <code>" and returns, so a test can look at what happened.
class FakeImmediateExit final : public platform::ImmediateExit {
  public:
    explicit FakeImmediateExit(FakeLog& log) : m_log(log) {}
    void exit_now(int code) override { m_log.record("exit now " + std::to_string(code)); }

  private:
    FakeLog& m_log;
};

} // namespace pebblewick::fake
