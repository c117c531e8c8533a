/*
 * Builds what a host benchmark starts from: it prepares the desktop process, initialises GTK,
 * builds the configuration from the embedded assets and icon, and picks a scratch folder. Each
 * failure is printed under the benchmark's name and ends with no result.
 */
#include "bench_start.hpp"

#include "app/embedded_assets.hpp"
#include "platform/gtk/desktop_process.hpp"

#include <X11/Xlib.h>
#include <cstdio>
#include <gtk/gtk.h>
#include <string>
#include <unistd.h>

namespace pebblewick::bench {

// Only paths are formed here; nothing is created on disk.
gtk::WebFolders BenchStart::web_folders() const {
    return gtk::WebFolders{.data = folder / "data", .cache = folder / "cache"};
}

std::optional<BenchStart> start_bench(int& argc, char**& argv, const char* name) {
    gtk::prepare_desktop_process();
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "%s needs a display\n", name);
        return std::nullopt;
    }
    auto config = build_app_config(embedded_asset_table(), embedded_app_icon());
    if (!config.ok()) {
        std::fprintf(stderr, "%s\n", config.error().text.c_str());
        return std::nullopt;
    }
    return BenchStart{
        .config = std::move(config).value(),
        .folder = std::filesystem::temp_directory_path() / ("pebblewick-bench-" + std::to_string(getpid())),
    };
}

} // namespace pebblewick::bench
