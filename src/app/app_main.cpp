/*
 * Runs program start-up. It registers the hooks, builds the configuration on its own thread, and
 * passes the access table to the command handler through a shared slot. It then builds the
 * application and runs the loop. Thread, factory and build failures each write a diagnostics line
 * and return an exit code; a second start returns 0 without running the loop.
 */
#include "app/app_main.hpp"

#include "app/config_thread.hpp"
#include "app/second_instance.hpp"

#include <utility>

namespace pebblewick {

int app_main(platform::AppBuilder& builder, const ConfigFactory& make_config, AppHooks hooks) {
    // The command hook needs the access table, which the configuration thread makes after
    // the registrations; the handler only runs once the loop does, long after it is set.
    auto access = std::make_shared<AccessTable>();

    builder.register_single_instance(on_second_instance);
    builder.register_deep_links();
    // The shared pointer is captured by value, so the table's slot lives as long as the handler;
    // the handler reads it only at call time, after it has been filled.
    builder.register_command_handler([access, dispatch = std::move(hooks.dispatch_command)](
                                         platform::Application& app, platform::PageMessage message,
                                         std::unique_ptr<platform::CommandReply> reply) {
        dispatch(app, *access, std::move(message), std::move(reply));
    });
    builder.register_setup(std::move(hooks.setup_app));
    builder.register_window_events(std::move(hooks.handle_window_event));
    builder.register_termination(std::move(hooks.on_termination));

    auto built_config = build_config_on_thread(make_config);
    // The outer result only says whether the thread could be created.
    if (!built_config.ok()) {
        builder.diagnostics().write_line("unable to create thread with 8MiB stack: " +
                                         built_config.error().text);
        return exit_code_config_failed;
    }
    auto config = std::move(built_config).value();
    // The inner result is the factory's own answer, including exceptions the thread turned into
    // errors.
    if (!config.ok()) {
        builder.diagnostics().write_line("The generated context panicked during creation: " +
                                         config.error().text);
        return exit_code_config_failed;
    }
    // The access table must be moved into the shared slot before `platform` is moved into the
    // build below.
    AppConfig app_config = std::move(config).value();
    *access = std::move(app_config.access);

    const auto role = builder.build(std::move(app_config.platform));
    if (!role.ok()) {
        builder.diagnostics().write_line("Error: " + role.error().text);
        return exit_code_app_build_failed;
    }
    // The build tells whether another instance already runs; that one receives the start, so this
    // process exits without a loop.
    if (role.value() == platform::InstanceRole::second_start) {
        return 0;
    }
    return builder.run();
}

} // namespace pebblewick
