#pragma once

#include "app/app_config.hpp"
#include "bridge/access_table.hpp"
#include "platform/app_builder.hpp"

#include <functional>
#include <memory>

namespace pebblewick {

// The program's hooks as app_main registers them. The command hook also receives the
// configuration's access table, which exists only once the configuration is built.
struct AppHooks {
    std::function<void(platform::Application& app, const AccessTable& access, platform::PageMessage message,
                       std::unique_ptr<platform::CommandReply> reply)>
        dispatch_command;
    platform::SetupHook setup_app;
    platform::WindowEventHandler handle_window_event;
    platform::TerminationHandler on_termination;
};

using ConfigFactory = std::function<Result<AppConfig>()>;

inline constexpr int exit_code_app_build_failed = 1;
inline constexpr int exit_code_config_failed = 101;

// The process entry: registrations in order, the configuration on its own thread with an
// 8 MiB stack, the application build (a second start ends there with 0), then the loop.
[[nodiscard]] int app_main(platform::AppBuilder& builder, const ConfigFactory& make_config, AppHooks hooks);

} // namespace pebblewick
