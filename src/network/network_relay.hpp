#pragma once

#include "platform/application.hpp"
#include "records/network_state.hpp"

#include <functional>

namespace pebblewick::network {

// The operations of other modules that a change of room runs; the application builds them.
struct NetworkNeighbours {
    std::function<void()> clear_drag_regions;
    std::function<void()> close_chat;
    std::function<void()> stop_local_play;
};

// Everything the network-state relay reaches; the application owns the parts.
struct NetworkRelay {
    platform::Application& app;
    platform::EventSink& events;
    NetworkState& state;
    NetworkNeighbours neighbours;
};

} // namespace pebblewick::network
