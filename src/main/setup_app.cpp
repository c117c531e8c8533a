/*
 * Registers start records for five shared states, then runs the module steps in a fixed order:
 * drag thread, the hotkey subclass on the main window, the controls load, and the tray, whose
 * result ends setup.
 */
#include "main/setup_app.hpp"

#include "main/module_stand_ins.hpp"

namespace pebblewick {

Result<void> setup_app(platform::Application& app, ManagedState& state, HostModules& modules) {
    // A record registered earlier stays in place; the new start value is dropped.
    static_cast<void>(state.manage(std::make_shared<stand_in::LocalSession>()));
    static_cast<void>(state.manage(std::make_shared<stand_in::NetworkState>()));
    static_cast<void>(state.manage(std::make_shared<stand_in::ControlState>()));
    static_cast<void>(state.manage(std::make_shared<stand_in::ChatState>()));
    static_cast<void>(state.manage(std::make_shared<stand_in::DragRegions>()));

    if (auto drag = modules.spawn_drag_thread(app); !drag.ok()) {
        return drag;
    }
    // With no window labelled "main", the hotkey step is skipped instead of failing setup.
    if (auto main_window = app.window("main")) {
        if (auto hotkey = modules.install_hotkey_subclass(app, *main_window); !hotkey.ok()) {
            return hotkey;
        }
    }
    modules.spawn_controls_load(app);
    return modules.build_tray(app);
}

} // namespace pebblewick
