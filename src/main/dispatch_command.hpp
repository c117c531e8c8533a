#pragma once

#include "main/access_table.hpp"
#include "main/command_registry.hpp"
#include "platform/command_bridge.hpp"
#include "support/task_pool.hpp"

#include <memory>

namespace pebblewick {

// The host end of the command bridge, called on the main thread for every call a page makes.
// A call passes, in this order: the access table, the name match, the decoding of each named
// argument, then (on its command's thread) the window guard and the body. Every call gets
// exactly one reply; task-runtime commands answer from their task.
void dispatch_command(const AccessTable& access, const CommandRegistry& commands, TaskPool& task_runtime,
                      platform::IncomingCommand call, std::unique_ptr<platform::CommandReply> reply);

} // namespace pebblewick
