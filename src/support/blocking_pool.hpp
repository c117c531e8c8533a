#pragma once

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace pebblewick {

// Runs a task on the blocking pool; returns at once.
using SpawnBlocking = std::function<void(std::function<void()>)>;

// Runs `task` on the blocking pool and waits for its answer; empty when the task ended without
// one (it threw, or the pool dropped it unrun). The caller waits until then, so the task may use
// the caller's values by reference.
template <typename Answer>
[[nodiscard]] std::optional<Answer> answer_from_pool(const SpawnBlocking& spawn,
                                                     std::function<Answer()> task) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    // Only the task holds the promise, so a task dropped unrun breaks it and the wait ends.
    spawn([promise = std::move(promise), task = std::move(task)] {
        try {
            promise->set_value(task());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    try {
        return answer.get();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace pebblewick
