/*
 * Serialises the payload to JSON text and hands it to the application's event bridge, passing its
 * result back unchanged.
 */
#include "local_game/local_events.hpp"

#include <string>

namespace pebblewick::local_game {

Result<void> send_event(LocalGame& game, std::string_view label, std::string_view event,
                        const nlohmann::json& payload) {
    return game.events.emit(std::string(label), std::string(event), payload.dump());
}

} // namespace pebblewick::local_game
