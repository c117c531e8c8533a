#pragma once

#include <utility>

namespace pebblewick {

// Runs a step when the scope ends, whichever way it ends.
template <typename Step> class OnExit {
  public:
    explicit OnExit(Step step) : m_step(std::move(step)) {}
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;
    OnExit(OnExit&&) = delete;
    OnExit& operator=(OnExit&&) = delete;
    ~OnExit() { m_step(); }

  private:
    Step m_step;
};

} // namespace pebblewick
