#include "local_game/availability.hpp"

#include "network/network_queries.hpp"

namespace pebblewick::local_game {

Result<bool> is_foreground_window(LocalGame& game, std::string_view label) {
    const auto window = game.windows.window(label);
    if (!window) {
        return error("window " + std::string(label) + " has no native handle");
    }
    return game.windows.is_foreground(*window);
}

bool is_overlay_visible(LocalGame& game) {
    const auto window = game.windows.window("overlay");
    if (!window) {
        return false;
    }
    const auto visible = game.windows.is_visible(*window);
    return visible.ok() && visible.value();
}

bool local_play_available(LocalGame& game) {
    return game.session.overlay_ready.load() && is_overlay_visible(game) && !game.overlay.focus_mode() &&
           network::network_play_allowed(game.network);
}

} // namespace pebblewick::local_game
