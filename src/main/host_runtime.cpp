/*
 * Builds the application's four hooks as lambdas that capture the runtime and the modules by
 * reference, so both must outlive the returned hooks. Commands go through dispatch_command with
 * the runtime's registry and task pool. Setup creates the event bridge, registers the bridge's
 * commands and then the framework commands, and finally runs setup_app. Every window event reaches
 * handle_window_event, but it reaches the page lifecycle only once the bridge exists. Termination
 * runs the exit clean-up.
 */
#include "main/host_runtime.hpp"

#include "main/dispatch_command.hpp"
#include "main/exit_cleanup.hpp"
#include "main/framework_commands.hpp"
#include "main/page_lifecycle.hpp"
#include "main/setup_app.hpp"
#include "main/window_events.hpp"

#include <utility>

namespace pebblewick {

AppHooks make_app_hooks(HostRuntime& runtime, HostModules& modules) {
    return AppHooks{
        .dispatch_command =
            [&runtime](platform::Application&, const AccessTable& access, platform::IncomingCommand command,
                       std::unique_ptr<platform::CommandReply> reply) {
                dispatch_command(access, runtime.commands, runtime.pools.task_runtime, std::move(command),
                                 std::move(reply));
            },
        .setup_app = [&runtime, &modules](platform::Application& app) -> Result<void> {
            runtime.events = std::make_unique<EventBridge>(app.events());
            // Registration stops at the first failure, and that result becomes setup's result, so
            // the remaining commands and setup_app are skipped.
            if (auto added = runtime.events->add_commands(runtime.commands); !added.ok()) {
                return added;
            }
            if (auto added = add_framework_commands(runtime.commands, app); !added.ok()) {
                return added;
            }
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
