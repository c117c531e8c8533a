// Latency of the bridge between host and page in a real web view: the main page as the program
// serves it, commands through the program's dispatcher, events through its event bridge. Run on a
// display:
//   scripts/with-display.sh build/bench/bridge_roundtrip [rounds]
// Prints the median and 99th percentile of
//   - a command round trip: the page's call reaches the host, the answer reaches the page, which
//     calls again at once (the gap between two arrivals at the host);
//   - an event delivery: the host sends an event whose handler calls a command at once (emit to
//     arrival at the host, so it holds one command leg besides the delivery).
// Goal: median under 1 ms, 99th percentile under 5 ms, for both.

#include "bridge/dispatch_command.hpp"
#include "bridge/event_bridge.hpp"
#include "support/bench_start.hpp"
#include "support/task_pool.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace {

using namespace pebblewick;
using Clock = std::chrono::steady_clock;

constexpr int warm_up_rounds = 50;

// Runs the default GLib main context one blocking iteration at a time until `done` holds, and
// returns false once `limit` (30 s by default) has passed without it. The deadline is checked only
// after an iteration returns, so a quiet loop can overrun it until some source wakes it.
bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

// Sorts its own copy and picks index floor(share × (n − 1)). With the default 2000 rounds, the
// 1999 round trips give a median at index 999 and a p99 at index 1978.
void report(const char* what, std::vector<double> milliseconds) {
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto at = [&](double share) {
        return milliseconds[static_cast<std::size_t>(share * static_cast<double>(milliseconds.size() - 1))];
    };
    std::printf("%s: median %.3f ms, p99 %.3f ms over %zu rounds (goal < 1 ms, < 5 ms)\n", what, at(0.5),
                at(0.99), milliseconds.size());
}

// Keeps the fractional part, since the goals are below one millisecond.
double between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

int main(int argc, char** argv) {
    auto start = bench::start_bench(argc, argv, "bridge_roundtrip");
    if (!start.has_value()) {
        return 1;
    }
    // A missing or non-numeric argument falls back: atoi gives 0, which is raised to 10. Without
    // an argument, 2000 rounds are run.
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 2000;
    platform::WindowEntry main_entry = start->config.platform.windows.front();

    TaskPool task_runtime("task runtime", 4);
    CommandRegistry commands;
    // The page is allowed to call both bench commands and the event plugin's listen and unlisten,
    // from the "main" window only.
    const AccessTable access({{"bench_echo", {"main"}},
                              {"bench_pong", {"main"}},
                              {"plugin:event|listen", {"main"}},
                              {"plugin:event|unlisten", {"main"}}});
    // Only the handlers, which run on the main thread, append to these. The main loop below only
    // reads their sizes between iterations.
    std::vector<Clock::time_point> echoes;
    std::vector<Clock::time_point> pongs;
    static_cast<void>(commands.add({"bench_echo", WindowLabel::main, Runs::main_thread}, [&](const Caller&) {
        echoes.push_back(Clock::now());
        return CommandResult(nlohmann::json(nullptr));
    }));
    static_cast<void>(commands.add({"bench_pong", WindowLabel::main, Runs::main_thread}, [&](const Caller&) {
        pongs.push_back(Clock::now());
        return CommandResult(nlohmann::json(nullptr));
    }));
    {
        // Each page message goes to dispatch_command with a fresh CommandBridge. It refers to the
        // access table, registry, pool and diagnostics that all calls share.
        gtk::GtkHostApplication app(
            std::move(start->config.platform), start->web_folders(),
            [&](platform::Application& host, platform::PageMessage message,
                std::unique_ptr<platform::CommandReply> reply) {
                dispatch_command(CommandBridge{.access = access,
                                               .commands = commands,
                                               .task_runtime = task_runtime,
                                               .diagnostics = host.diagnostics()},
                                 std::move(message), std::move(reply));
            },
            nullptr, [] {});
        EventBridge events(app.events());
        // Adds the event bridge's commands to the same registry the dispatcher reads from.
        static_cast<void>(events.add_commands(commands));

        auto window = app.create_window(main_entry);
        if (!window.ok()) {
            std::fprintf(stderr, "could not open the main window\n");
            return 1;
        }
        auto host_window = app.host_window("main");
        if (!pump_until([&] { return webkit_web_view_is_loading(host_window->view()) == FALSE; })) {
            std::fprintf(stderr, "the main page never loaded\n");
            return 1;
        }

        // The page subscribes first and then awaits each bench_echo before sending the next. Its
        // bench-ping handler calls bench_pong without awaiting it. With 2000 rounds, the page
        // makes 2050 echo calls.
        const std::string body = "const host = window.__PEBBLEWICK_HOST__;"
                                 "await host.listen('bench-ping', () => { host.invoke('bench_pong', {}); });"
                                 "for (let i = 0; i < " +
                                 std::to_string(rounds + warm_up_rounds) +
                                 "; i++) await host.invoke('bench_echo', {});"
                                 "return true;";
        // The result and callbacks are null. The host follows progress only through `echoes`.
        webkit_web_view_call_async_javascript_function(host_window->view(), body.c_str(), -1, nullptr,
                                                       nullptr, nullptr, nullptr, nullptr, nullptr);
        const auto wanted_echoes = static_cast<std::size_t>(rounds + warm_up_rounds);
        if (!pump_until([&] { return echoes.size() == wanted_echoes; })) {
            std::fprintf(stderr, "the page stopped calling after %zu calls\n", echoes.size());
            return 1;
        }
        std::vector<double> round_trips;
        // Begins at index warm_up_rounds + 1, so each gap joins two counted arrivals. Of 2050
        // echoes, 1999 gaps remain.
        for (auto at = static_cast<std::size_t>(warm_up_rounds) + 1; at < echoes.size(); ++at) {
            round_trips.push_back(between(echoes[at - 1], echoes[at]));
        }

        std::vector<double> deliveries;
        // Events go one at a time, and the next is sent only once `pongs` has grown. The newest
        // pong therefore answers this ping.
        for (int round = 0; round < rounds + warm_up_rounds; ++round) {
            const auto before = pongs.size();
            const auto sent = Clock::now();
            static_cast<void>(events.emit(std::string("main"), "bench-ping", "null"));
            if (!pump_until([&] { return pongs.size() > before; })) {
                std::fprintf(stderr, "the page stopped answering events\n");
                return 1;
            }
            // Warm-up rounds still wait for their pong but are not recorded.
            if (round >= warm_up_rounds) {
                deliveries.push_back(between(sent, pongs.back()));
            }
        }

        report("command round trip", round_trips);
        report("event delivery (with one command leg)", deliveries);
        // Closes the windows and drains pending events for up to 2 s, before the application is
        // destroyed at the end of the scope.
        app.destroy_windows();
        pump_until([] { return g_main_context_pending(nullptr) == FALSE; }, std::chrono::seconds(2));
    }
    // Runs after the scope has closed, so the application no longer holds anything in the folder.
    std::filesystem::remove_all(start->folder);
    return 0;
}
