#pragma once

#include "platform/diagnostics.hpp"
#include "records/chat_state.hpp"
#include "records/local_session.hpp"
#include "support/result.hpp"

#include <functional>

namespace pebblewick::controls {

// What switching play reads and the operations of other modules it calls; the application
// builds them.
struct PlayToggle {
    const chat::ChatState& chat;
    const local_game::LocalSession& session;
    std::function<void()> close_chat;
    std::function<void()> stop_local_play;
    // Focus mode is on (off while the overlay's Control does not exist).
    std::function<bool()> focus_mode_on;
    // The network mode lets local play run (it is neither "offline" nor "recovering").
    std::function<bool()> network_play_allowed;
    // Starts the keyboard capture; play begins when the capture reports itself.
    std::function<Result<void>()> start_key_capture;
};

// The one action of the toggle shortcut and the tray's play item, on the main thread: closes an
// open chat editor, else ends play or a starting capture, else starts the capture unless focus
// mode or the network forbids play.
[[nodiscard]] Result<void> toggle_play(PlayToggle& toggle);

// A press of the toggle hotkey; a failure is only written to standard error.
void on_toggle_hotkey(PlayToggle& toggle, platform::Diagnostics& diagnostics);

} // namespace pebblewick::controls
