#include "app/host_runtime.hpp"
#include "app/window_entries.hpp"
#include "app/wired_host_modules.hpp"
#include "bridge/access_table.hpp"
#include "harness/invariant.hpp"
#include "network/network_record.hpp"
#include "platform/command_bridge.hpp"
#include "platform/fake/fake_application.hpp"
#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_data_protection.hpp"
#include "platform/fake/fake_drag_hook.hpp"
#include "platform/fake/fake_foreground_windows.hpp"
#include "platform/fake/fake_global_hotkey.hpp"
#include "platform/fake/fake_key_capture.hpp"
#include "platform/fake/fake_log.hpp"
#include "platform/fake/fake_overlay_menu.hpp"
#include "platform/fake/fake_overlay_surface.hpp"
#include "platform/fake/fake_overlay_watch.hpp"
#include "platform/fake/fake_tray.hpp"
#include "records/control_queries.hpp"
#include "records/drag_regions.hpp"
#include "records/network_record_view.hpp"
#include "records/network_state.hpp"
#include "support/result.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pebblewick::fuzz {
namespace {

using namespace std::chrono_literals;

// Enough calls for a page's sequence (listen, report ready, play) without letting one input
// run for long.
constexpr std::size_t max_calls = 16;
// A task-runtime command answers from a pool thread; none takes anywhere near this long.
constexpr auto answer_limit = 10s;

struct Answers {
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
    bool rejected = false;
    std::string text;
};

class CountingReply final : public platform::CommandReply {
  public:
    explicit CountingReply(std::shared_ptr<Answers> answers) : m_answers(std::move(answers)) {}

    void resolve(std::string json_value) override { record(false, std::move(json_value)); }
    void reject(std::string json_value) override { record(true, std::move(json_value)); }

  private:
    void record(bool rejected, std::string text) {
        std::lock_guard lock(m_answers->mutex);
        if (++m_answers->count == 1) {
            m_answers->rejected = rejected;
            m_answers->text = std::move(text);
        }
        m_answers->arrived.notify_all();
    }

    std::shared_ptr<Answers> m_answers;
};

// The host as the program wires it, on the fake platform, built anew for every input so that one
// input's state never decides another's outcome. The overlay's blocking work is dropped: the
// windows it would build are there from the start.
struct Host {
    Host() {
        for (const auto& entry : window_entries()) {
            require(app.create_window(entry).ok(), "the fake platform builds every window");
        }
        require(hooks.setup_app(app).ok(), "the wired host sets up");
        require(app.window("overlay")->show().ok(), "the overlay window shows");
        // No drag hook thread is built yet to mark the regions available; marked, a call reaches
        // the region limits and the store.
        runtime.state.find<drag::DragRegions>()->available.store(true);
    }

    platform::HostServices make_services() {
        return platform::HostServices{
            .clock = std::make_unique<fake::FakeClock>(),
            .overlay_surface = std::make_unique<fake::FakeOverlaySurface>(log, app.main_thread()),
            .desktop_watch = std::make_unique<fake::FakeDesktopWatch>(log),
            .immediate_exit = std::make_unique<fake::FakeImmediateExit>(log),
            .global_hotkey = std::make_unique<fake::FakeGlobalHotkey>(log),
            .key_capture = std::make_unique<fake::FakeKeyCapture>(log),
            .drag_hook = std::make_unique<fake::FakeDragHook>(log),
            .tray = std::make_unique<fake::FakeTray>(log),
            .clipboard = std::make_unique<fake::FakeClipboard>(log),
            .foreground_windows = std::make_unique<fake::FakeForegroundWindows>(log),
            .preference_folder = []() -> Result<std::filesystem::path> {
                return error("no folder while fuzzing");
            },
            .data_protection = std::make_unique<fake::FakeDataProtection>(),
            .local_data_folder = []() -> Result<std::filesystem::path> {
                return error("no folder while fuzzing");
            },
        };
    }

    fake::FakeLog log;
    fake::FakeApplication app{log};
    HostRuntime runtime;
    WiredHostModules modules{runtime, [this](platform::Application&) { return make_services(); },
                             [](std::function<void()>) {}, overlay_window_entry(), report_slow_threads};
    AppHooks hooks = make_app_hooks(runtime, modules);
    AccessTable access = default_access_table();
};

// Serves the main thread until the call has its answer, as the event loop does.
void await_answer(Host& host, Answers& answers) {
    const auto limit = std::chrono::steady_clock::now() + answer_limit;
    std::unique_lock lock(answers.mutex);
    while (answers.count == 0 && std::chrono::steady_clock::now() < limit) {
        lock.unlock();
        host.app.fake_main_thread().run_pending();
        lock.lock();
        answers.arrived.wait_for(lock, 1ms, [&] { return answers.count > 0; });
    }
    require(answers.count > 0, "every call is answered");
}

// What the page's promise receives: one JSON value, and a rejection is always a JSON string.
void check_answer(const Answers& answers) {
    require(answers.count == 1, "every call is answered exactly once");
    const auto value = nlohmann::json::parse(answers.text, nullptr, false);
    require(!value.is_discarded(), "an answer is JSON");
    require(!answers.rejected || value.is_string(), "a rejection is a JSON string");
}

// The bridge keeps answering when a body throws, but a body that throws on page input is a fault.
void check_no_body_threw(const fake::FakeLog& log) {
    for (const auto& entry : log.entries()) {
        require(!(entry.starts_with("stderr Command ") && entry.find(" failed: ") != std::string::npos),
                "no command body throws");
    }
}

// The calling window of a line: "o" overlay, "c" chat, any other first byte main.
std::string label_of_line(char first) {
    return first == 'o' ? "overlay" : first == 'c' ? "chat" : "main";
}

// What the other threads and the next calls read between two calls: the network record is always
// one the relay accepted, in its canonical text, and no drag region outlives a hidden overlay.
void check_records(const Host& host) {
    const auto& state = host.runtime.state;
    const auto stored = network::network_text(*state.find<network::NetworkState>());
    require(stored.ok(), "the network record stays readable");
    const auto accepted =
        network::accept_network_record(nlohmann::json::parse(stored.value(), nullptr, false));
    require(accepted.ok() && accepted.value() == stored.value(),
            "the stored network record is accepted and canonical");

    const auto regions = state.find<drag::DragRegions>()->regions.lock();
    require(regions.ok(), "the drag regions stay readable");
    require(regions.value()->size() <= drag::max_drag_regions, "at most six drag regions are stored");
    require(overlay::overlay_wanted_shown(state) || regions.value()->empty(),
            "no drag region is kept while the overlay is not wanted shown");
}

// Each line of the input is one call: its first byte picks the calling window, the rest is the
// message text exactly as the page sent it.
std::vector<platform::PageMessage> calls_of(std::string_view input) {
    std::vector<platform::PageMessage> calls;
    while (!input.empty() && calls.size() < max_calls) {
        const auto end = input.find('\n');
        const auto line = input.substr(0, end);
        if (!line.empty()) {
            calls.push_back({label_of_line(line[0]), std::string(line.substr(1))});
        }
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    return calls;
}

void run(std::string_view input) {
    std::vector<std::shared_ptr<Answers>> all_answers;
    {
        Host host;
        for (auto& call : calls_of(input)) {
            auto answers = std::make_shared<Answers>();
            all_answers.push_back(answers);
            host.hooks.dispatch_command(host.app, host.access, std::move(call),
                                        std::make_unique<CountingReply>(answers));
            await_answer(host, *answers);
            host.app.fake_main_thread().run_pending();
            check_records(host);
        }
        check_no_body_threw(host.log);
    }
    // The host is gone and its pools joined: an answer that came late would show now.
    for (const auto& answers : all_answers) {
        std::lock_guard lock(answers->mutex);
        check_answer(*answers);
    }
}

} // namespace
} // namespace pebblewick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pebblewick::fuzz::run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
