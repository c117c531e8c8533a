/*
 * Registers the shared records with fresh start values. It then asks the modules, in order, to add
 * their commands, start the drag thread, watch the main window's hotkey, load the controls and
 * build the tray. The first failure ends the setup.
 */
#include "app/setup_app.hpp"

#include "records/chat_state.hpp"
#include "records/control_state.hpp"
#include "records/drag_regions.hpp"
#include "records/local_session.hpp"
#include "records/network_state.hpp"

namespace pebblewick {

Result<void> setup_app(platform::Application& app, ManagedState& state, HostModules& modules) {
    // A record registered earlier stays in place; the new start value is dropped.
    static_cast<void>(state.manage(std::make_shared<local_game::LocalSession>()));
    static_cast<void>(state.manage(std::make_shared<network::NetworkState>()));
    static_cast<void>(state.manage(std::make_shared<controls::ControlState>()));
    static_cast<void>(state.manage(std::make_shared<chat::ChatState>()));
    static_cast<void>(state.manage(std::make_shared<drag::DragRegions>()));

    // This must follow the registrations, because the modules' parts look up these records and
    // throw when one is missing.
    if (auto added = modules.add_module_commands(app); !added.ok()) {
        return added;
    }
    if (auto drag = modules.spawn_drag_thread(app); !drag.ok()) {
        return drag;
    }
    // Without a main window the hotkey watch is skipped, and the setup does not fail.
    if (auto main_window = app.window("main")) {
        if (auto hotkey = modules.install_hotkey_subclass(app, *main_window); !hotkey.ok()) {
            return hotkey;
        }
    }
    modules.spawn_controls_load(app);
    return modules.build_tray(app);
}

} // namespace pebblewick
