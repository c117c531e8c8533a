#include "local_game/local_reset.hpp"

#include "local_game/availability.hpp"
#include "local_game/local_events.hpp"

#include <string>

namespace pebblewick::local_game {

void send_local_reset(LocalGame& game, bool available, std::string_view failure_prefix) {
    if (const auto sent = send_event(game, "main", "local-reset", available); !sent.ok()) {
        game.app.diagnostics().write_line(std::string(failure_prefix) + sent.error().text);
    }
}

// The main page reads the payload as "play is available", so readiness alone would offer play
// while focus mode is on or the network forbids it.
void refresh_local_mode(LocalGame& game) {
    send_local_reset(game, local_play_available(game), "Local mode reset failed: ");
}

} // namespace pebblewick::local_game
