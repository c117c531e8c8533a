#pragma once

#include "app/app_main.hpp"

#include <optional>

namespace pebblewick {

inline constexpr std::size_t config_thread_stack_bytes = 8 * 1024 * 1024;

// Runs make_config on a new thread with an 8 MiB stack and waits for it. Fails when the
// thread cannot be created; the configuration's own failure is inside the returned value.
[[nodiscard]] Result<Result<AppConfig>> build_config_on_thread(const ConfigFactory& make_config);

} // namespace pebblewick
