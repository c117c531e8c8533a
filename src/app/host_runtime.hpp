#pragma once

#include "app/app_main.hpp"
#include "app/host_modules.hpp"
#include "app/task_pools.hpp"
#include "bridge/command_registry.hpp"
#include "bridge/event_bridge.hpp"
#include "records/managed_state.hpp"

#include <memory>

namespace pebblewick {

// What the host keeps for the life of the process. It is never destroyed: the process ends
// with _exit while pool threads may still run.
struct HostRuntime {
    TaskPools pools;
    CommandRegistry commands;
    ManagedState state;
    // Built in the setup step over the application's event delivery, which exists only then.
    std::unique_ptr<EventBridge> events;
};

// The three hooks app_main registers, bound to the runtime and the modules.
[[nodiscard]] AppHooks make_app_hooks(HostRuntime& runtime, HostModules& modules);

} // namespace pebblewick
