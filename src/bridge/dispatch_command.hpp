#pragma once

#include "bridge/access_table.hpp"
#include "bridge/command_registry.hpp"
#include "platform/command_bridge.hpp"
#include "platform/diagnostics.hpp"
#include "support/task_pool.hpp"

#include <memory>

namespace pebblewick {

// What a call is checked against and where it runs; all of it outlives every call.
struct CommandBridge {
    const AccessTable& access;
    const CommandRegistry& commands;
    TaskPool& task_runtime;
    platform::Diagnostics& diagnostics;
};

// The host end of the command bridge, called on the main thread for every message a page sends.
// A call passes, in this order: the reading of the message, the access table, the name match,
// the decoding of each named argument, then (on its command's thread) the window guard and the
// body. Every call gets exactly one reply; task-runtime commands answer from their task.
void dispatch_command(const CommandBridge& bridge, platform::PageMessage message,
                      std::unique_ptr<platform::CommandReply> reply);

} // namespace pebblewick
