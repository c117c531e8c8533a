/*
 * Answers the window and availability questions of local play by asking the application for
 * windows by label and reading the session and network records.
 */
#include "local_game/availability.hpp"

#include "records/network_record_view.hpp"

namespace pebblewick::local_game {

Result<bool> is_foreground_window(LocalGame& game, std::string_view label) {
    const auto window = game.app.window(label);
    if (!window) {
        return error("window " + std::string(label) + " has no native handle");
    }
    return window->is_foreground();
}

bool is_overlay_visible(LocalGame& game) {
    const auto window = game.app.window("overlay");
    if (!window) {
        return false;
    }
    // An error from is_visible is folded into false, so an overlay whose state cannot be read
    // blocks play.
    const auto visible = window->is_visible();
    return visible.ok() && visible.value();
}

bool local_play_available(LocalGame& game) {
    return game.session.overlay_ready.load() && is_overlay_visible(game) &&
           !game.neighbours.focus_mode_on() && network::network_play_allowed(game.network);
}

} // namespace pebblewick::local_game
