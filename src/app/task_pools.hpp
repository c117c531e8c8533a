#pragma once

#include "support/task_pool.hpp"

#include <cstddef>

namespace pebblewick {

// The two pools of the host: a small fixed one for the asynchronous commands, and a growable
// one for file work, the overlay worker and the exit fallback, whose tasks may block for long.
inline constexpr std::size_t task_runtime_threads = 4;
inline constexpr std::size_t blocking_pool_threads = 512;

struct TaskPools {
    TaskPool task_runtime{"task runtime", task_runtime_threads};
    TaskPool blocking{"blocking pool", blocking_pool_threads};
};

} // namespace pebblewick
