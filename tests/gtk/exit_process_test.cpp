/*
 * Tests how the whole program ends by running it in a child process. The test process starts
 * itself again through /proc/self/exe, filtered to the disabled child test, with its own home and
 * XDG folders and with variables naming a page script and an application identifier. The child
 * assembles the program, turns the page's "report" calls into tagged stdout lines and ends through
 * end_process. The parent reads those lines over a pipe, stamps each with its arrival time and
 * records the exit status, so tests can weigh reports against when the process ended.
 */
#include "app/app_config.hpp"
#include "app/app_main.hpp"
#include "app/embedded_assets.hpp"
#include "app/exit_flow.hpp"
#include "app/host_runtime.hpp"
#include "app/process_end.hpp"
#include "app/window_entries.hpp"
#include "app/wired_host_modules.hpp"
#include "bridge/page_message.hpp"
#include "gtk_test_support.hpp"
#include "platform/gtk/gtk_app_builder.hpp"
#include "platform/gtk/gtk_host_services.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process environment, which run copies and edits for the child.
extern char** environ;

namespace pebblewick {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* script_variable = "PEBBLEWICK_EXIT_TEST_SCRIPT";
constexpr const char* identifier_variable = "PEBBLEWICK_EXIT_TEST_IDENTIFIER";
// Marks the stdout lines the parent parses as reports; the parent ignores every other line the
// child prints.
constexpr std::string_view report_prefix = "page-report ";

const char* const main_page = R"(<!doctype html><html><head>
<script type="module" src="/exit.js"></script></head><body></body></html>)";
const char* const empty_page = "<!doctype html><html><body></body></html>";

// The main page's part of each run. "report" is the test's own call, answered before the bridge.
const std::map<std::string, std::string> scripts{
    {"save_then_exit", R"(
const host = window.__PEBBLEWICK_HOST__;
await host.listen("app-closing", async () => {
  await host.invoke("report", { closing: true });
  localStorage.setItem("pebblewick.character", "coral");
  await host.invoke("app_exit", {});
});
await host.invoke("report", { requested: true });
await host.invoke("app_request_exit", { confirmed: false });
)"},
    {"report_choice", R"(
const host = window.__PEBBLEWICK_HOST__;
await host.invoke("report", { choice: localStorage.getItem("pebblewick.character") });
await host.invoke("app_exit", {});
)"},
    {"never_end", R"(
const host = window.__PEBBLEWICK_HOST__;
await host.listen("app-closing", () => host.invoke("report", { closing: true }));
await host.invoke("report", { requested: true });
await host.invoke("app_request_exit", { confirmed: false });
await host.invoke("app_request_exit", { confirmed: false });
)"},
};

// The program as entry.cpp puts it together, serving the test's pages, in a process of its own
// that the parent test starts; it never returns: the process ends as the program's does.
TEST(ExitProcessChild, DISABLED_RunsTheProgram) {
    // Only run sets these two variables, so starting this test by hand without them stops at the
    // assertion.
    const char* script = std::getenv(script_variable);
    const char* identifier = std::getenv(identifier_variable);
    ASSERT_TRUE(script != nullptr && identifier != nullptr);
    // Static, so the asset table stays valid for as long as app_main and make_config use it.
    static const gtk::testing_support::TestAssets assets({{"/index.html", main_page},
                                                          {"/exit.js", scripts.at(script)},
                                                          {"/overlay.html", empty_page},
                                                          {"/chat.html", empty_page}});
    std::string program = "pebblewick";
    std::vector<char*> argv{program.data(), nullptr};
    gtk::GtkAppBuilder builder(1, argv.data());
    // The runtime and modules are allocated and never freed here; they must outlive app_main, and
    // end_process ends the process right after it.
    auto* runtime = new HostRuntime;
    auto* modules = new WiredHostModules(
        *runtime, [](platform::Application& app) { return gtk::make_host_services(app, app_identifier); },
        [runtime](std::function<void()> task) { runtime->pools.blocking.spawn(std::move(task)); },
        overlay_window_entry(), report_slow_threads);
    auto hooks = make_app_hooks(*runtime, *modules);
    // A well-formed "report" call with valid arguments is printed and answered with null without
    // reaching the bridge. Every other message, malformed ones included, goes to the original
    // dispatcher.
    hooks.dispatch_command =
        [forward = std::move(hooks.dispatch_command)](platform::Application& app, const AccessTable& access,
                                                      platform::PageMessage message,
                                                      std::unique_ptr<platform::CommandReply> reply) {
            const auto call = read_page_message(message.text);
            if (call.ok() && call.value().command == "report" && call.value().arguments.ok()) {
                std::printf("%s%s\n", report_prefix.data(), call.value().arguments.value().dump().c_str());
                // stdout is a pipe here and so is fully buffered; without the flush the line would
                // reach the parent late, and its arrival time would be wrong.
                std::fflush(stdout);
                reply->resolve("null");
                return;
            }
            forward(app, access, std::move(message), std::move(reply));
        };
    // The config is built from the test's assets and then given the per-run identifier; a failed
    // build is returned unchanged.
    const auto make_config = [identifier]() -> Result<AppConfig> {
        auto built = build_app_config(assets.table(), embedded_app_icon());
        if (!built.ok()) {
            return built;
        }
        auto config = std::move(built).value();
        config.platform.identifier = identifier;
        return config;
    };
    end_process(app_main(builder, make_config, std::move(hooks)));
}

struct Report {
    nlohmann::json value;
    Clock::time_point at;
};

// status stays -1 unless collect sees the child end; then it holds the exit code, or 128 plus the
// signal number.
struct ChildRun {
    int status = -1;
    std::vector<Report> reports;
    Clock::time_point ended;

    // Keeps the reports whose top-level object has `key`; for example, {"closing":true} matches
    // "closing".
    [[nodiscard]] std::vector<Report> with(const std::string& key) const {
        std::vector<Report> found;
        std::ranges::copy_if(reports, std::back_inserter(found),
                             [&key](const Report& report) { return report.value.contains(key); });
        return found;
    }
};

class ExitProcessTest : public ::testing::Test {
  protected:
    // These are the folders that run points the child's XDG variables at.
    ExitProcessTest() {
        for (const auto* folder : {"data", "config", "cache"}) {
            std::filesystem::create_directories(m_home / folder);
        }
    }
    ~ExitProcessTest() override { gtk::testing_support::remove_test_folder(m_home); }

    // Runs the program with `script` in the test's home and collects the page's reports, each
    // with the time it arrived, until the process ends.
    [[nodiscard]] ChildRun run(const std::string& script) const {
        // The parent's XDG_* and HOME entries are dropped so that the child sees only the values
        // added below. Its web data then lands in the test home, where a second run finds what the
        // first left.
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string_view text(*variable);
            if (!text.starts_with("XDG_") && !text.starts_with("HOME=")) {
                variables.emplace_back(text);
            }
        }
        for (const auto* folder : {"data", "config", "cache"}) {
            std::string upper(folder);
            // Subtracting 'a' and adding 'A' uppercases only lowercase letters, which these names
            // are all made of: "data" gives XDG_DATA_HOME=<home>/data.
            std::ranges::transform(upper, upper.begin(),
                                   [](char c) { return static_cast<char>(c - 'a' + 'A'); });
            variables.push_back("XDG_" + upper + "_HOME=" + (m_home / folder).string());
        }
        variables.push_back("HOME=" + m_home.string());
        variables.push_back(std::string(script_variable) + "=" + script);
        variables.push_back(std::string(identifier_variable) + "=" + m_identifier);
        // envp points into `variables`, which must stay alive until posix_spawn has returned.
        std::vector<char*> envp;
        for (auto& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=ExitProcessChild.DISABLED_RunsTheProgram";
        std::string disabled = "--gtest_also_run_disabled_tests";
        std::vector<char*> argv{self.data(), filter.data(), disabled.data(), nullptr};

        int out[2];
        // Both ends are close-on-exec. The dup2 in the spawn actions gives the child a stdout
        // without that flag, so the child keeps only stdout as a writer.
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        pid_t child = -1;
        const int spawned = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ChildRun result;
        // posix_spawn reports failure as an error number, not through errno.
        if (spawned != 0) {
            ADD_FAILURE() << "could not start the program: " << spawned;
            ::close(out[0]);
            return result;
        }
        collect(out[0], child, result);
        ::close(out[0]);
        return result;
    }

  private:
    // Waits up to 5 ms for output, drains it, then checks without blocking whether the child has
    // ended. After the child ends it drains once more, so reports written just before the end are
    // kept. After 90 seconds the child is killed.
    static void collect(int out, pid_t child, ChildRun& result) {
        const auto limit = Clock::now() + std::chrono::seconds(90);
        std::string pending;
        // Takes complete lines and leaves any partial tail in `pending`: "page-report
        // {\"a\":1}\npage-" yields one report and keeps "page-".
        const auto take_lines = [&] {
            for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                const auto line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line.starts_with(report_prefix)) {
                    result.reports.push_back(
                        {nlohmann::json::parse(line.substr(report_prefix.size())), Clock::now()});
                }
            }
        };
        const auto read_available = [&] {
            char buffer[4096];
            pollfd ready{.fd = out, .events = POLLIN, .revents = 0};
            // A zero timeout stops the drain once no more data is waiting; end of file or a read
            // error also stops it.
            while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
                const auto got = ::read(out, buffer, sizeof buffer);
                if (got <= 0) {
                    return;
                }
                pending.append(buffer, static_cast<std::size_t>(got));
                take_lines();
            }
        };
        for (;;) {
            pollfd ready{.fd = out, .events = POLLIN, .revents = 0};
            static_cast<void>(::poll(&ready, 1, 5));
            read_available();
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                result.ended = Clock::now();
                read_available();
                // For example, a child killed by SIGKILL (9) gives 137.
                result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return;
            }
            if (Clock::now() > limit) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
                ADD_FAILURE() << "the program did not end";
                return;
            }
        }
    }

    // The process id keeps concurrent test processes apart. Both runs within one test share this
    // home and identifier, which the restart test relies on.
    std::filesystem::path m_home =
        std::filesystem::temp_directory_path() / ("pebblewick-exit-" + std::to_string(::getpid()));
    std::string m_identifier = "dev.pebblewick.test.exit" + std::to_string(::getpid());
};

// The page's choice is written into web storage just before it asks to leave; the program's own
// end must still let the web engine put it on disk, where the next start finds it.
TEST_F(ExitProcessTest, AChoiceSavedJustBeforeTheExitSurvivesARestart) {
    const auto first = run("save_then_exit");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.with("closing").size(), 1U);

    // Runs in the same home as the first run, so it reads the storage the first run left behind.
    const auto second = run("report_choice");
    EXPECT_EQ(second.status, 0);
    const auto choice = second.with("choice");
    ASSERT_EQ(choice.size(), 1U);
    EXPECT_EQ(choice.front().value["choice"], "coral");
}

// Pressed twice and never followed by app_exit: one "app-closing", and the fallback ends the
// program with 0 no sooner than 1.25 s after the press, and before the backstop would have.
TEST_F(ExitProcessTest, APageThatNeverEndsTheProgramIsEndedByTheFallbackWithZero) {
    const auto run_result = run("never_end");

    EXPECT_EQ(run_result.status, 0);
    EXPECT_EQ(run_result.with("closing").size(), 1U);
    const auto requested = run_result.with("requested");
    ASSERT_EQ(requested.size(), 1U);
    // Measured from when the parent read the "requested" report to when it saw the process gone.
    // The page sends that report before its first exit request.
    const auto took = run_result.ended - requested.front().at;
    EXPECT_GE(took, std::chrono::milliseconds(1200));
    EXPECT_LT(took, exit_fallback_delay + exit_backstop_delay)
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

} // namespace
} // namespace pebblewick
