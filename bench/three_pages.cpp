// Memory of the host with all three pages loaded, as the program builds them: the real
// configuration, the embedded page bundle and one window per entry. Run on a display:
//   scripts/with-display.sh build/bench/three_pages
// Prints the summed PSS of this process and every process it started. Goal: under 300 MiB.

#include "support/bench_start.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtk/gtk.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using namespace pebblewick;

// Maps each process in /proc to its parent's id, as read from its stat file.
std::map<int, int> parents() {
    std::map<int, int> parent_of;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Skips entries such as "self" whose names are not all digits.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The command name in parentheses may itself hold spaces or ')', so the last ')' is
        // sought; after it come a space, the state and the parent id, hence close + 2.
        const auto close = text.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(text.substr(close + 2));
        std::string state;
        int parent = 0;
        fields >> state >> parent;
        parent_of[std::stoi(name)] = parent;
    }
    return parent_of;
}

// Returns the summed Pss line of smaps_rollup in KiB, or 0 when the file cannot be read, e.g. for
// a process that has already exited.
long pss_kib(int pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.rfind("Pss:", 0) == 0) {
            return std::stol(line.substr(4));
        }
    }
    return 0;
}

// Runs the default main context without blocking, sleeping 1 ms between turns, so pending GTK and
// page work proceeds for the whole duration.
void pump_for(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
}

} // namespace

int main(int argc, char** argv) {
    auto start = bench::start_bench(argc, argv, "three_pages");
    if (!start.has_value()) {
        return 1;
    }
    // Copied first because config.platform is moved into the application on the next line.
    const auto windows = start->config.platform.windows;
    {
        gtk::GtkHostApplication app(
            std::move(start->config.platform), start->web_folders(),
            [](platform::Application&, platform::PageMessage, std::unique_ptr<platform::CommandReply> reply) {
                // Every page command is answered with JSON null.
                reply->resolve("null");
            },
            nullptr, [] {});
        for (const auto& entry : windows) {
            if (!app.create_window(entry).ok()) {
                std::fprintf(stderr, "could not open %s\n", entry.label.c_str());
                return 1;
            }
        }
        pump_for(std::chrono::seconds(4));

        const auto parent_of = parents();
        std::set<int> family{getpid()};
        // Passes repeat until none adds a process, since a grandchild can come before its parent
        // in pid order.
        for (bool grown = true; grown;) {
            grown = false;
            for (const auto& [pid, parent] : parent_of) {
                if (!family.contains(pid) && family.contains(parent)) {
                    family.insert(pid);
                    grown = true;
                }
            }
        }
        long total = 0;
        for (const int pid : family) {
            total += pss_kib(pid);
        }
        std::printf("three pages loaded: %zu processes, PSS %.1f MiB (goal < 300)\n", family.size(),
                    static_cast<double>(total) / 1024.0);
        // Windows are closed and the loop pumped briefly before the scope ends, so the application
        // is gone before the folder is removed.
        app.destroy_windows();
        pump_for(std::chrono::milliseconds(200));
    }
    std::filesystem::remove_all(start->folder);
    return 0;
}
