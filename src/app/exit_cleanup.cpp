/*
 * Runs the shared clean-up steps through HostModules in a fixed order, plus a variant that then
 * asks the application to exit with 0.
 */
#include "app/exit_cleanup.hpp"

namespace pebblewick {

void run_exit_cleanup(platform::Application& app, HostModules& modules) {
    modules.clear_drag_regions(app);
    modules.stop_drag_thread(app);
    modules.mark_overlay_exiting(app);
    modules.close_chat(app);
    modules.stop_local_play(app);
}

void clean_up_and_exit(platform::Application& app, HostModules& modules) {
    run_exit_cleanup(app, modules);
    app.exit(0);
}

} // namespace pebblewick
