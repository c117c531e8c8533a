#pragma once

#include "local_game/chat_view.hpp"
#include "local_game/event_out.hpp"
#include "local_game/key_capture.hpp"
#include "local_game/local_session.hpp"
#include "local_game/overlay_view.hpp"
#include "local_game/window_queries.hpp"
#include "network/network_state.hpp"
#include "platform/diagnostics.hpp"

namespace pebblewick::local_game {

// Everything the local-game relay reaches; the setup step owns the parts and outlives the relay.
struct LocalGame {
    LocalSession& session;
    network::NetworkState& network;
    EventOut& events;
    WindowQueries& windows;
    const OverlayView& overlay;
    ChatView& chat;
    KeyCapture& capture;
    platform::Diagnostics& diagnostics;
};

} // namespace pebblewick::local_game
