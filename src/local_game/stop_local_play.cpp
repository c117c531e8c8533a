/*
 * Ends and starts play's keyboard capture, both holding the session's capture-transition lock
 * while they change capture state.
 */
#include "local_game/stop_local_play.hpp"

#include "local_game/availability.hpp"
#include "local_game/local_events.hpp"
#include "local_game/local_reset.hpp"

namespace pebblewick::local_game {

void stop_local_play(LocalGame& game) {
    {
        // The flags are cleared and the capture stopped inside the lock; the events go out after
        // the block releases it, so no send holds the lock.
        const auto transition = game.session.lock_capture_transition();
        game.session.playing.exchange(false);
        game.session.capturing.exchange(false);
        game.neighbours.stop_key_capture();
    }
    if (const auto sent = send_event(game, "overlay", "local-input", "stop"); !sent.ok()) {
        game.app.diagnostics().write_line("Local stop failed: " + sent.error().text);
    }
    // Availability is asked again after the stop, so the main page sees the current overlay, focus
    // and network state.
    send_local_reset(game, local_play_available(game), "Local mode reset failed: ");
}

Result<void> start_local_capture(LocalGame& game) {
    const auto transition = game.session.lock_capture_transition();
    return game.neighbours.start_key_capture();
}

} // namespace pebblewick::local_game
