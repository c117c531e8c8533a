#pragma once

#include "platform/application.hpp"
#include "records/control_state.hpp"
#include "support/result.hpp"

#include <filesystem>
#include <functional>
#include <string_view>

namespace pebblewick::controls {

// Runs a task on the blocking pool; returns at once.
using SpawnBlocking = std::function<void(std::function<void()>)>;

// The hotkey and the change event that the controls load hands its outcome to.
struct ControlsNeighbours {
    // Registers the toggle text as the global hotkey; fails with "INVALID_SHORTCUT",
    // "MAIN_UNAVAILABLE" or "SHORTCUT_IN_USE". Leaves `shortcut_status` to its caller.
    std::function<Result<void>(std::string_view toggle)> register_toggle_shortcut;
    // Tells the main page the current bindings and status; reports its own failures.
    std::function<void()> emit_controls_changed;
};

// What the controls module works with. Created once with the other modules and kept until the
// process ends: a load on the blocking pool refers to it.
struct Controls {
    platform::Application& app;
    ControlState& state;
    SpawnBlocking spawn_blocking;
    // The roaming application-data folder of the program.
    std::function<Result<std::filesystem::path>()> preference_folder;
    ControlsNeighbours neighbours;
};

} // namespace pebblewick::controls
