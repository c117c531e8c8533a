#pragma once

#include "platform/command_bridge.hpp"
#include "records/managed_state.hpp"

#include <functional>
#include <string_view>

namespace pebblewick::focus {

inline constexpr std::string_view focus_changed_event = "focus-changed";

// What switching focus mode asks of the modules around it; the application fills them in.
struct FocusNeighbours {
    std::function<void()> stop_local_play;
    std::function<void()> close_chat;
    std::function<void()> clear_drag_regions;
    // Starts one run of the overlay worker, which carries out the wanted overlay state.
    std::function<void()> spawn_overlay_worker;
};

struct Focus {
    // The bridge to the pages' listeners.
    platform::EventSink& events;
    ManagedState& state;
    FocusNeighbours neighbours;
};

} // namespace pebblewick::focus
