#pragma once

#include "app/app_config.hpp"
#include "platform/gtk/gtk_host_application.hpp"

#include <filesystem>
#include <optional>

namespace pebblewick::bench {

// What a host benchmark builds its windows from: the program's own configuration and a folder of
// its own for the web views' data and cache, which the benchmark removes when done.
struct BenchStart {
    AppConfig config;
    std::filesystem::path folder;

    [[nodiscard]] gtk::WebFolders web_folders() const;
};

// Connects GTK to X11 as the program does, so the figures hold for the program's own set-up.
// Without a display or a configuration it says why on standard error and returns nothing.
[[nodiscard]] std::optional<BenchStart> start_bench(int& argc, char**& argv, const char* name);

} // namespace pebblewick::bench
