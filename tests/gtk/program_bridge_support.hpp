#pragma once

#include "bridge/dispatch_command.hpp"
#include "platform/app_builder.hpp"
#include "support/task_pool.hpp"

#include <memory>
#include <utility>

namespace pebblewick::gtk::testing_support {

// The program's own command bridge as the receiver of a test host's page calls. Kept apart from
// the GTK test support, which files that include Xlib (and its Bool) use as well. `access`,
// `commands` and `task_runtime` must outlive the host.
[[nodiscard]] inline platform::CommandHandler
program_bridge(const AccessTable& access, const CommandRegistry& commands, TaskPool& task_runtime) {
    return [&access, &commands, &task_runtime](platform::Application& app, platform::PageMessage message,
                                               std::unique_ptr<platform::CommandReply> reply) {
        dispatch_command(CommandBridge{.access = access,
                                       .commands = commands,
                                       .task_runtime = task_runtime,
                                       .diagnostics = app.diagnostics()},
                         std::move(message), std::move(reply));
    };
}

} // namespace pebblewick::gtk::testing_support
