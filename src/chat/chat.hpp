#pragma once

#include "platform/application.hpp"
#include "platform/clock.hpp"
#include "platform/foreground_windows.hpp"
#include "platform/window_entry.hpp"
#include "records/chat_state.hpp"
#include "records/network_state.hpp"
#include "support/result.hpp"

#include <functional>
#include <optional>

namespace pebblewick::chat {

inline constexpr std::string_view chat_label = "chat";

// The operations of other modules that chat calls; the application builds them.
struct ChatNeighbours {
    // Focus mode is on (off until the overlay's Control exists).
    std::function<bool()> focus_mode_on;
    // The program has begun to exit.
    std::function<bool()> exiting;
    std::function<void()> stop_local_play;
    std::function<Result<void>()> start_key_capture;
};

// Everything the chat commands reach; the application owns the parts and outlives it.
struct Chat {
    platform::Application& app;
    platform::EventSink& events;
    platform::Clock& clock;
    platform::ForegroundWindows& foreground;
    ChatState& state;
    network::NetworkState& network;
    // The configuration's entry of the chat window; the window is built from it on first use.
    std::optional<platform::WindowEntry> entry;
    ChatNeighbours neighbours;
};

} // namespace pebblewick::chat
