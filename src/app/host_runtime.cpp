/*
 * Binds the process-long runtime and the modules into AppHooks. Page messages go to the command
 * dispatcher with the runtime's registry and task pool. The setup hook builds the event bridge,
 * then adds its commands, the plugin commands and the modules' setup. Window events go to the
 * module handlers and then to the page lifecycle. Termination runs the clean-up and the exit.
 */
#include "app/host_runtime.hpp"

#include "app/exit_cleanup.hpp"
#include "app/page_lifecycle.hpp"
#include "app/setup_app.hpp"
#include "app/window_events.hpp"
#include "bridge/dispatch_command.hpp"
#include "bridge/plugin_commands.hpp"

#include <utility>

namespace pebblewick {

AppHooks make_app_hooks(HostRuntime& runtime, HostModules& modules) {
    return AppHooks{
        .dispatch_command =
            [&runtime](platform::Application& app, const AccessTable& access, platform::PageMessage message,
                       std::unique_ptr<platform::CommandReply> reply) {
                // A fresh CommandBridge is made per message, and diagnostics are taken from the
                // application at dispatch time.
                dispatch_command(CommandBridge{.access = access,
                                               .commands = runtime.commands,
                                               .task_runtime = runtime.pools.task_runtime,
                                               .diagnostics = app.diagnostics()},
                                 std::move(message), std::move(reply));
            },
        .setup_app = [&runtime, &modules](platform::Application& app) -> Result<void> {
            // This must come first, because the bridge's commands and the modules' parts built
            // inside setup_app both read runtime.events.
            runtime.events = std::make_unique<EventBridge>(app.events());
            if (auto added = runtime.events->add_commands(runtime.commands); !added.ok()) {
                return added;
            }
            if (auto added = add_plugin_commands(runtime.commands, app); !added.ok()) {
                return added;
            }
            // Any earlier failure returns before a single shared record is registered.
            return setup_app(app, runtime.state, modules);
        },
        .handle_window_event =
            [&runtime, &modules](platform::Application& app, platform::Window& window,
                                 platform::WindowEvent& event) {
                handle_window_event(app, modules, window, event);
                // Windows are built, and report events, before the setup step makes the bridge.
                if (runtime.events) {
                    handle_page_lifecycle(app, modules, *runtime.events, window, event);
                }
            },
        .on_termination = [&modules](platform::Application& app) { clean_up_and_exit(app, modules); },
    };
}

} // namespace pebblewick
