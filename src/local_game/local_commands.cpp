/*
 * Implements the local-game commands the pages call and adds them to the command registry.
 * local_start checks availability, answers success without starting anything when play or capture
 * already runs, checks focus mode and the network once more and starts the capture under the
 * session's transition lock. local_overlay_status records the overlay's readiness and tells the
 * main page whether play is available. Three commands are bound to the main window and
 * local_overlay_status to the overlay window, all run on the main thread.
 */
#include "local_game/local_commands.hpp"

#include "bridge/error_codes.hpp"
#include "local_game/availability.hpp"
#include "local_game/local_events.hpp"
#include "local_game/stop_local_play.hpp"
#include "records/network_record_view.hpp"

namespace pebblewick::local_game {

using nlohmann::json;

CommandResult local_start(LocalGame& game) {
    if (!local_play_available(game)) {
        return error_codes::play_unavailable;
    }
    // A start while play or capture runs returns success, so a repeated start never starts a
    // second capture.
    if (game.session.playing.load() || game.session.capturing.load()) {
        return json(nullptr);
    }
    // Focus mode or the network may have turned play off since the first look; the page must
    // not take a start that started nothing for a running play.
    if (game.neighbours.focus_mode_on() || !network::network_play_allowed(game.network)) {
        return error_codes::play_unavailable;
    }
    if (const auto started = start_local_capture(game); !started.ok()) {
        // The reason goes only to diagnostics; the page sees just the play_unavailable code.
        game.app.diagnostics().write_line("Could not start PLAY: " + started.error().text);
        return error_codes::play_unavailable;
    }
    return json(nullptr);
}

CommandResult local_available(LocalGame& game) {
    return json(local_play_available(game));
}

CommandResult local_overlay_status(LocalGame& game, bool ready) {
    game.session.set_overlay_ready(game.app.window("overlay"), ready);
    // ready false forces the payload to false without asking local_play_available.
    const bool available = ready && local_play_available(game);
    if (!send_event(game, "main", "local-reset", available).ok()) {
        return error_codes::local_event_failed;
    }
    return json(nullptr);
}

Result<void> add_local_commands(CommandRegistry& commands, LocalGame& game) {
    // Builds the spec of a command bound to the main window and run on the main thread.
    const auto main_command = [](const char* name) {
        return CommandSpec{name, WindowLabel::main, Runs::main_thread};
    };
    if (auto added =
            commands.add(main_command("local_start"), [&game](const Caller&) { return local_start(game); });
        !added.ok()) {
        // Returns at the first failed add without adding the remaining commands.
        return added;
    }
    if (auto added = commands.add_whole_arguments(
            main_command("local_control"),
            [&game](const Caller&, const json& command) { return local_control(game, command); });
        !added.ok()) {
        return added;
    }
    if (auto added = commands.add(main_command("local_available"),
                                  [&game](const Caller&) { return local_available(game); });
        !added.ok()) {
        return added;
    }
    return commands.add(
        CommandSpec{"local_overlay_status", WindowLabel::overlay, Runs::main_thread},
        [&game](const Caller&, bool ready) { return local_overlay_status(game, ready); },
        arguments::Bool{"ready"});
}

} // namespace pebblewick::local_game
