/*
 * Program entry: builds the GTK application and the process-long runtime and modules, runs
 * app_main with a configuration factory over the embedded assets and icon, and hands app_main's
 * code to end_process, so no destructor runs after the loop.
 */
#include "app/app_main.hpp"
#include "app/embedded_assets.hpp"
#include "app/host_runtime.hpp"
#include "app/process_end.hpp"
#include "app/window_entries.hpp"
#include "app/wired_host_modules.hpp"
#include "platform/gtk/gtk_app_builder.hpp"
#include "platform/gtk/gtk_host_services.hpp"
#include "support/trace.hpp"

int main(int argc, char** argv) {
    using namespace pebblewick;
    trace_mark("process started");
    gtk::GtkAppBuilder builder(argc, argv);
    // Never destroyed: pool threads may still use them while the process ends with _exit.
    auto* runtime = new HostRuntime;
    // Blocking work goes to the runtime's growable pool; the overlay entry and the slow-thread
    // reporter are kept for later use.
    auto* modules = new WiredHostModules(
        *runtime, [](platform::Application& app) { return gtk::make_host_services(app, app_identifier); },
        [runtime](std::function<void()> task) { runtime->pools.blocking.spawn(std::move(task)); },
        overlay_window_entry(), report_slow_threads);
    const int code = app_main(
        builder, [] { return build_app_config(embedded_asset_table(), embedded_app_icon()); },
        make_app_hooks(*runtime, *modules));
    end_process(code);
}
