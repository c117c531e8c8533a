#pragma once

#include "platform/application.hpp"
#include "records/chat_state.hpp"
#include "records/local_session.hpp"
#include "records/network_state.hpp"
#include "support/result.hpp"

#include <functional>

namespace pebblewick::local_game {

// The operations of other modules that local play calls; the application builds them.
struct LocalGameNeighbours {
    // Focus mode is on (off until the overlay's Control exists).
    std::function<bool()> focus_mode_on;
    // Starts the keyboard capture of play: it sets the session's `capturing`, and clears it
    // again when the start fails.
    std::function<Result<void>()> start_key_capture;
    // Ends any capture and never waits for it.
    std::function<void()> stop_key_capture;
    // Play began: the running capture takes the keys of play from the other programs.
    std::function<void()> play_began;
};

// Everything the local-game relay reaches; the application owns the parts and outlives it.
// Events go out through `events`, the bridge that knows which page listens to what.
struct LocalGame {
    platform::Application& app;
    platform::EventSink& events;
    LocalSession& session;
    network::NetworkState& network;
    const chat::ChatState& chat;
    LocalGameNeighbours neighbours;
};

} // namespace pebblewick::local_game
