/*
 * Relays a page's local input command to the overlay after checking its shape and whether play may
 * take it. local_control checks the shape; relay asks whether the main window is in front and, for
 * play and input, runs check_playable before sending the local-input event. A play command then
 * marks the session playing and tells the neighbours. Work commands skip the play checks and end
 * play after the relay.
 */
#include "local_game/local_control.hpp"

#include "bridge/error_codes.hpp"
#include "local_game/availability.hpp"
#include "local_game/local_command_shape.hpp"
#include "local_game/local_events.hpp"
#include "local_game/stop_local_play.hpp"
#include "records/network_record_view.hpp"

namespace pebblewick::local_game {
namespace {

using nlohmann::json;

// The checks a "play" or "input" command must pass, in their order.
CommandResult check_playable(LocalGame& game, LocalKind kind, bool main_in_front) {
    if (game.neighbours.focus_mode_on() || !network::network_play_allowed(game.network)) {
        return error_codes::play_unavailable;
    }
    // A main window behind another is accepted only while the keyboard capture runs, as the
    // capture works without it in front.
    if (!main_in_front && !game.session.capturing.load()) {
        return error_codes::main_not_focused;
    }
    // input is only taken once a play command has set playing.
    if (kind == LocalKind::input && !game.session.playing.load()) {
        return error_codes::play_unavailable;
    }
    if (!game.session.overlay_ready.load() || !is_overlay_visible(game)) {
        return error_codes::overlay_not_ready;
    }
    return json(nullptr);
}

CommandResult relay(LocalGame& game, LocalKind kind, const json& command) {
    const auto in_front = is_foreground_window(game, "main");
    if (!in_front.ok()) {
        // A window whose focus cannot be read refuses every kind, work included.
        return error_codes::local_focus_failed;
    }
    if (kind != LocalKind::work) {
        if (auto refused = check_playable(game, kind, in_front.value()); !refused.ok()) {
            return refused;
        }
    }
    if (!send_event(game, "overlay", "local-input", command).ok()) {
        return error_codes::local_event_failed;
    }
    if (kind == LocalKind::play) {
        // playing is set only after the overlay took the event, so a failed send leaves play as it
        // was.
        game.session.playing.exchange(true);
        game.neighbours.play_began();
    }
    return json(nullptr);
}

} // namespace

CommandResult local_control(LocalGame& game, const json& command) {
    const auto kind = check_local_command_shape(command);
    if (!kind.ok()) {
        return error_codes::invalid_local_input;
    }
    auto outcome = relay(game, kind.value(), command);
    // A "work" command means the player left play; a refused relay must not keep play running.
    if (kind.value() == LocalKind::work) {
        stop_local_play(game);
    }
    return outcome;
}

} // namespace pebblewick::local_game
