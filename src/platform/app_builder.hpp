#pragma once

#include "platform/app_icon.hpp"
#include "platform/application.hpp"
#include "platform/asset_table.hpp"
#include "platform/command_bridge.hpp"
#include "platform/diagnostics.hpp"
#include "platform/window.hpp"
#include "platform/window_entry.hpp"
#include "support/result.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pebblewick::platform {

// What the platform needs of the application configuration to build and serve the windows.
struct AppSettings {
    std::string identifier;
    std::vector<WindowEntry> windows;
    std::string content_security_policy;
    std::vector<std::string> deep_link_schemes;
    AssetTable assets;
    AppIcon icon;
    // When set, the pages of windows made after the first wait until the first window's page
    // has painted, or this long at most; otherwise every page loads as its window is made.
    std::optional<std::chrono::milliseconds> first_page_paint_wait;
};

using SecondInstanceCallback =
    std::function<void(Application& app, const std::vector<std::string>& args, const std::string& cwd)>;
using CommandHandler =
    std::function<void(Application& app, PageMessage message, std::unique_ptr<CommandReply> reply)>;
using SetupHook = std::function<Result<void>(Application& app)>;
using WindowEventHandler = std::function<void(Application& app, Window& window, WindowEvent& event)>;
// A termination request from outside (SIGTERM, SIGINT, SIGHUP), on the main thread; the handler
// ends the application itself.
using TerminationHandler = std::function<void(Application& app)>;

enum class InstanceRole { primary, second_start };

// Assembles the application: registrations first, then build, then (first instance only)
// the event loop. All hooks run on the main thread.
class AppBuilder {
  public:
    virtual ~AppBuilder() = default;

    virtual void register_single_instance(SecondInstanceCallback callback) = 0;
    virtual void register_deep_links() = 0;
    virtual void register_command_handler(CommandHandler handler) = 0;
    virtual void register_setup(SetupHook hook) = 0;
    virtual void register_window_events(WindowEventHandler handler) = 0;
    virtual void register_termination(TerminationHandler handler) = 0;

    // Decides whether this process is the single instance. A second start has handed its
    // arguments and working directory to the first instance when this returns.
    [[nodiscard]] virtual Result<InstanceRole> build(AppSettings settings) = 0;
    // Runs the event loop: creates the windows marked create-at-start, runs the setup hook,
    // and returns the exit code once an exit was requested.
    [[nodiscard]] virtual int run() = 0;

    virtual Diagnostics& diagnostics() = 0;
};

} // namespace pebblewick::platform
