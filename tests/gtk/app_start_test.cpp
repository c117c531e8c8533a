#include "../host/recording_modules.hpp"
#include "app/app_config.hpp"
#include "app/app_main.hpp"
#include "app/embedded_assets.hpp"
#include "app/host_runtime.hpp"
#include "platform/gtk/app_icon_gtk.hpp"
#include "platform/gtk/gtk_app_builder.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pebblewick {
namespace {

std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(prefix)) {
            found.push_back(line);
        }
    }
    return found;
}

// The program's configuration under an identifier of its own, so no other test's instance takes
// the start over.
Result<AppConfig> own_config() {
    auto config = build_app_config(embedded_asset_table(), embedded_app_icon());
    if (!config.ok()) {
        return config;
    }
    auto built = std::move(config).value();
    static int starts = 0;
    built.platform.identifier =
        "dev.pebblewick.test.start" + std::to_string(::getpid()) + "n" + std::to_string(++starts);
    return built;
}

// Hooks that do nothing but the setup step.
AppHooks hooks_with_setup(platform::SetupHook setup) {
    return AppHooks{
        .dispatch_command = [](platform::Application&, const AccessTable&, platform::PageMessage,
                               std::unique_ptr<platform::CommandReply>) {},
        .setup_app = std::move(setup),
        .handle_window_event = [](platform::Application&, platform::Window&, platform::WindowEvent&) {},
        .on_termination = [](platform::Application&) {},
    };
}

// The program's own start on GTK, with a setup step that fails: the process must end with 1 and
// say why once, whatever the fake builder's copy of that logic does.
TEST(AppStart, ASetupFailureEndsTheRealStartWithOneAndOneLine) {
    std::string program = "pebblewick";
    std::vector<char*> argv{program.data(), nullptr};
    gtk::GtkAppBuilder builder(1, argv.data());
    auto hooks = hooks_with_setup(
        [](platform::Application&) -> Result<void> { return error("the tray could not be built"); });

    ::testing::internal::CaptureStderr();
    const int code = app_main(builder, own_config, std::move(hooks));
    const auto written = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, 1);
    EXPECT_EQ(lines_starting(written, "Failed to setup app: "),
              std::vector<std::string>{"Failed to setup app: the tray could not be built"})
        << written;
}

// The windows, and so the tray, take the icon the program carries, whether or not the desktop's
// theme has one of that name.
TEST(AppStart, TheWindowsTakeTheIconTheProgramCarries) {
    gtk_window_set_default_icon_list(nullptr);
    std::string program = "pebblewick";
    std::vector<char*> argv{program.data(), nullptr};
    gtk::GtkAppBuilder builder(1, argv.data());
    bool had_icon = false;
    auto hooks = hooks_with_setup([&had_icon](platform::Application&) -> Result<void> {
        had_icon = gtk::has_default_window_icon();
        return error("seen enough");
    });

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app_main(builder, own_config, std::move(hooks)), 1);
    static_cast<void>(::testing::internal::GetCapturedStderr());

    EXPECT_TRUE(had_icon);
}

class TerminationSignal : public ::testing::TestWithParam<int> {};

// A termination signal runs the program's whole clean-up, in its order, before the loop ends
// with 0; the exit code alone would not show a skipped step.
TEST_P(TerminationSignal, RunsTheCleanUpThenEndsWithZero) {
    std::string program = "pebblewick";
    std::vector<char*> argv{program.data(), nullptr};
    gtk::GtkAppBuilder builder(1, argv.data());
    fake::FakeLog log;
    testing::RecordingModules modules(log);
    HostRuntime runtime;
    const auto logged = [&log](const std::string& entry) {
        const auto entries = log.entries();
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    };
    std::thread signaller([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!logged("module build_tray") && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(::getpid(), GetParam());
    });

    const int code = app_main(builder, own_config, make_app_hooks(runtime, modules));
    signaller.join();

    EXPECT_EQ(code, 0);
    // The windows' destruction at the end of the loop runs the same safe-to-repeat steps again.
    auto entries = log.entries();
    const auto first_cleanup = std::find(entries.begin(), entries.end(), "module clear_drag_regions");
    ASSERT_GE(std::distance(first_cleanup, entries.end()), 5);
    EXPECT_EQ(std::vector<std::string>(first_cleanup, first_cleanup + 5),
              (std::vector<std::string>{"module clear_drag_regions", "module stop_drag_thread",
                                        "module mark_overlay_exiting", "module close_chat",
                                        "module stop_local_play"}));
}

INSTANTIATE_TEST_SUITE_P(AppStart, TerminationSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& row) { return std::string(::strsignal(row.param)); });

} // namespace
} // namespace pebblewick
