#pragma once

#include "platform/application.hpp"
#include "records/control_state.hpp"
#include "records/local_session.hpp"
#include "support/blocking_pool.hpp"
#include "support/result.hpp"

#include <filesystem>
#include <functional>
#include <string_view>

namespace pebblewick::controls {

// The hotkey, the change event and the end of play that the controls hand their outcome to.
struct ControlsNeighbours {
    // Registers the toggle text as the global hotkey; fails with "INVALID_SHORTCUT",
    // "MAIN_UNAVAILABLE" or "SHORTCUT_IN_USE". Leaves `shortcut_status` to its caller.
    std::function<Result<void>(std::string_view toggle)> register_toggle_shortcut;
    // Withdraws the hotkey; reports nothing.
    std::function<void()> withdraw_toggle_shortcut;
    // Tells the main page the current bindings and status; reports its own failures.
    std::function<void()> emit_controls_changed;
    // Ends play and its keyboard capture; any thread.
    std::function<void()> stop_local_play;
};

// What the controls module works with. Created once with the other modules and kept until the
// process ends: a load on the blocking pool refers to it.
struct Controls {
    platform::Application& app;
    // The bridge that knows which page listens to what.
    platform::EventSink& events;
    ControlState& state;
    const local_game::LocalSession& session;
    SpawnBlocking spawn_blocking;
    // The roaming application-data folder of the program.
    std::function<Result<std::filesystem::path>()> preference_folder;
    ControlsNeighbours neighbours;
};

} // namespace pebblewick::controls
