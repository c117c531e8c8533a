#pragma once

#include "platform/diagnostics.hpp"
#include "platform/fake/fake_log.hpp"

namespace pebblewick::fake {

// Records each standard-error line as "stderr <line>" in the shared log.
class FakeDiagnostics final : public platform::Diagnostics {
  public:
    explicit FakeDiagnostics(FakeLog& log) : m_log(log) {}

    void write_line(std::string line) override { m_log.record("stderr " + line); }

  private:
    FakeLog& m_log;
};

} // namespace pebblewick::fake
