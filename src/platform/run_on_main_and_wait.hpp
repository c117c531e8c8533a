#pragma once

#include "platform/clock.hpp"
#include "platform/main_thread.hpp"
#include "support/result.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace pebblewick::platform {

inline constexpr std::chrono::seconds main_step_timeout{5};

namespace detail {

// What the waiter and the posted step share. `abandoned` is the mend over a plain channel: once
// the waiter has reported a time-out, a step that reaches the main thread later must not act
// (register a hotkey, show a window) behind the back of a caller that already reported failure.
template <typename T> struct MainStepState {
    enum class Phase { queued, running, finished, abandoned, discarded };

    std::mutex mutex;
    Phase phase = Phase::queued;
    std::optional<Result<T>> result;

    [[nodiscard]] bool settled() {
        std::lock_guard lock(mutex);
        return phase == Phase::finished || phase == Phase::discarded;
    }
};

template <typename T> class PostedMainStep {
  public:
    PostedMainStep(std::shared_ptr<MainStepState<T>> state, Clock& clock, std::function<Result<T>()> step)
        : m_state(std::move(state)), m_clock(clock), m_step(std::move(step)) {}
    PostedMainStep(const PostedMainStep&) = delete;
    PostedMainStep& operator=(const PostedMainStep&) = delete;

    // A step dropped by the loop without running still answers its waiter, at once.
    ~PostedMainStep() {
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->phase != MainStepState<T>::Phase::queued) {
                return;
            }
            m_state->phase = MainStepState<T>::Phase::discarded;
        }
        m_clock.notify_waiters();
    }

    void run() {
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->phase != MainStepState<T>::Phase::queued) {
                return;
            }
            m_state->phase = MainStepState<T>::Phase::running;
        }
        auto result = m_step();
        {
            std::lock_guard lock(m_state->mutex);
            m_state->result.emplace(std::move(result));
            m_state->phase = MainStepState<T>::Phase::finished;
        }
        m_clock.notify_waiters();
    }

  private:
    std::shared_ptr<MainStepState<T>> m_state;
    Clock& m_clock;
    std::function<Result<T>()> m_step;
};

} // namespace detail

// Runs `step` on the main thread and waits at most 5 s for its result. On the main thread itself
// the step runs inline, since posting and waiting there would wait for the caller's own turn.
// Called from a pool thread; never from a thread that the main thread waits for.
template <typename T>
[[nodiscard]] Result<T> run_on_main_and_wait(MainThread& main_thread, Clock& clock,
                                             std::function<Result<T>()> step) {
    if (main_thread.is_current()) {
        return step();
    }
    using State = detail::MainStepState<T>;
    auto state = std::make_shared<State>();
    auto posted = std::make_shared<detail::PostedMainStep<T>>(state, clock, std::move(step));
    main_thread.post([posted = std::move(posted)] { posted->run(); });

    const auto deadline = clock.now() + main_step_timeout;
    if (!clock.wait_until(deadline, [&] { return state->settled(); })) {
        std::unique_lock lock(state->mutex);
        if (state->phase == State::Phase::queued) {
            state->phase = State::Phase::abandoned;
            return error("timed out waiting on channel");
        }
        // The step began just as the time ran out: its effects are happening, so its result
        // is the truth. Steps never wait, so this wait is short.
        lock.unlock();
        while (!clock.wait_until(clock.now() + main_step_timeout, [&] { return state->settled(); })) {
        }
    }
    std::lock_guard lock(state->mutex);
    if (state->phase == State::Phase::discarded) {
        return error("channel is empty and sending half is closed");
    }
    return std::move(*state->result);
}

} // namespace pebblewick::platform
