#pragma once

#include "app/host_runtime.hpp"
#include "app/window_entries.hpp"
#include "app/wired_host_modules.hpp"
#include "bridge/dispatch_command.hpp"
#include "bridge_test_support.hpp"
#include "common/stuck_threads.hpp"
#include "overlay_test_support.hpp"
#include "platform/fake/fake_data_protection.hpp"
#include "platform/fake/fake_drag_hook.hpp"
#include "platform/fake/fake_foreground_windows.hpp"
#include "platform/fake/fake_global_hotkey.hpp"
#include "platform/fake/fake_key_capture.hpp"
#include "platform/fake/fake_tray.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

namespace pebblewick::testing {

// The runtime, the modules and the hooks of one host, let go of together as the tests' harnesses
// do: the modules first, then the runtime.
struct WiredHost {
    WiredHost(platform::MakeHostServices make_services, SpawnBlocking spawn_blocking)
        : modules(runtime, std::move(make_services), std::move(spawn_blocking), overlay_window_entry(),
                  [](platform::Diagnostics& diagnostics, ThreadGate::Stragglers& stragglers) {
                      report_slow_threads(diagnostics, stragglers);
                      testing::end_test_when_stuck()(stragglers);
                  }) {}

    HostRuntime runtime;
    WiredHostModules modules;
    AppHooks hooks = make_app_hooks(runtime, modules);
};

// The host as the program wires it, on the fake platform: the real modules and records, the real
// hooks, a held blocking pool and the fake desktop services.
class WiredHostTest : public ::testing::Test {
  protected:
    WiredHostTest() {
        std::filesystem::remove_all(m_folder);
        for (const auto& entry : window_entries()) {
            if (entry.create_at_start) {
                EXPECT_TRUE(m_app.create_window(entry).ok());
            }
        }
    }
    ~WiredHostTest() override { std::filesystem::remove_all(m_folder); }

    // Runs the setup step and then the controls load, the first of its background tasks, so that
    // the next task is the overlay's first show.
    void set_up_host() {
        ASSERT_TRUE(m_hooks.setup_app(m_app).ok());
        run_next_task();
        m_log.clear();
    }

    void send(const std::string& label, platform::WindowEvent event) {
        m_hooks.handle_window_event(m_app, *m_app.window(label), event);
    }

    // Calls a command as the page of `label` does, through the access table and the bridge.
    [[nodiscard]] Answer call(const std::string& label, const std::string& name,
                              const std::string& raw_args) {
        auto promise = std::make_shared<std::promise<Answer>>();
        auto answer = promise->get_future();
        dispatch_command(CommandBridge{.access = m_access,
                                       .commands = m_runtime.commands,
                                       .task_runtime = m_runtime.pools.task_runtime,
                                       .diagnostics = m_app.diagnostics()},
                         platform::PageMessage{.label = label, .text = page_message_text(name, raw_args)},
                         std::make_unique<RecordingReply>(promise, std::make_shared<std::atomic<int>>(0)));
        return answer.get();
    }

    void listen(const std::string& label, const std::string& event) {
        const auto answer = call(label, "plugin:event|listen", R"({"event":")" + event + R"(","handler":1})");
        ASSERT_EQ(answer.kind, Answer::Kind::resolved);
    }

    // Starts the oldest task of the blocking pool and serves the main thread until it ends.
    void run_next_task() {
        ASSERT_GT(m_pool.waiting(), 0U);
        auto run = m_pool.start_next();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (run.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the task never ended";
            m_app.fake_main_thread().run_pending();
        }
        run.get();
        m_app.fake_main_thread().run_pending();
    }

    [[nodiscard]] overlay::Control& control() { return m_modules.overlay()->control; }

    [[nodiscard]] platform::HostServices make_services() {
        auto surface = std::make_unique<fake::FakeOverlaySurface>(m_log, m_app.main_thread());
        m_surface = surface.get();
        auto hotkey = std::make_unique<fake::FakeGlobalHotkey>(m_log);
        m_hotkey = hotkey.get();
        auto key_capture = std::make_unique<fake::FakeKeyCapture>(m_log);
        m_key_capture = key_capture.get();
        auto drag_hook = std::make_unique<fake::FakeDragHook>(m_log);
        m_drag_hook = drag_hook.get();
        auto clock = std::make_unique<fake::FakeClock>();
        m_clock = clock.get();
        auto tray = std::make_unique<fake::FakeTray>(m_log);
        tray->set_default_window_icon(m_default_window_icon);
        m_tray = tray.get();
        auto clipboard = std::make_unique<fake::FakeClipboard>(m_log);
        m_clipboard = clipboard.get();
        return platform::HostServices{
            .clock = std::move(clock),
            .overlay_surface = std::move(surface),
            .desktop_watch = std::make_unique<fake::FakeDesktopWatch>(m_log),
            .immediate_exit = std::make_unique<fake::FakeImmediateExit>(m_log),
            .global_hotkey = std::move(hotkey),
            .key_capture = std::move(key_capture),
            .drag_hook = std::move(drag_hook),
            .tray = std::move(tray),
            .clipboard = std::move(clipboard),
            .foreground_windows = std::make_unique<fake::FakeForegroundWindows>(m_log),
            .preference_folder = [this]() -> Result<std::filesystem::path> { return m_folder; },
            .data_protection = std::make_unique<fake::FakeDataProtection>(),
            .local_data_folder = [this]() -> Result<std::filesystem::path> { return m_folder; },
        };
    }

    fake::FakeLog m_log;
    fake::FakeApplication m_app{m_log};
    std::filesystem::path m_folder = std::filesystem::temp_directory_path() /
                                     ("pebblewick-wired-" + std::to_string(::getpid())) /
                                     "dev.pebblewick.app";
    HeldPool m_pool;
    fake::FakeOverlaySurface* m_surface = nullptr;
    fake::FakeGlobalHotkey* m_hotkey = nullptr;
    fake::FakeKeyCapture* m_key_capture = nullptr;
    fake::FakeDragHook* m_drag_hook = nullptr;
    fake::FakeClock* m_clock = nullptr;
    // What the fake tray answers as the application's default window icon.
    std::optional<std::string> m_default_window_icon{"dev.pebblewick.app"};
    fake::FakeTray* m_tray = nullptr;
    fake::FakeClipboard* m_clipboard = nullptr;
    // Held apart so that a test can let go of the host while its threads still run.
    std::unique_ptr<WiredHost> m_host =
        std::make_unique<WiredHost>([this](platform::Application&) { return make_services(); },
                                    [this](std::function<void()> task) { m_pool.spawn(std::move(task)); });
    HostRuntime& m_runtime = m_host->runtime;
    WiredHostModules& m_modules = m_host->modules;
    AppHooks& m_hooks = m_host->hooks;
    AccessTable m_access = default_access_table();
};

} // namespace pebblewick::testing
