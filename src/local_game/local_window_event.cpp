#include "local_game/local_window_event.hpp"

#include "local_game/local_reset.hpp"
#include "local_game/stop_local_play.hpp"

namespace pebblewick::local_game {
namespace {

// Left means not in front: not the foreground window, minimised, or unreadable.
bool counts_as_left(const platform::Window& window) {
    const auto in_front = window.is_foreground();
    return !in_front.ok() || !in_front.value();
}

} // namespace

void handle_local_window_event(LocalGame& game, const platform::Window& window,
                               const platform::WindowEvent& event) {
    using platform::WindowEventKind;
    if (event.kind() == WindowEventKind::focus_changed && !event.focused()) {
        const bool left = counts_as_left(window);
        // The capture works without the main window in front, and the chat editor takes the
        // foreground on purpose.
        if (window.label() == "main" && left && !game.session.capturing.load() && !game.chat.is_open.load()) {
            stop_local_play(game);
        }
        return;
    }
    if (event.kind() == WindowEventKind::destroyed && window.label() == "overlay") {
        if (game.session.clear_overlay_ready_of(window)) {
            send_local_reset(game, false, "Local reset failed: ");
        }
    }
}

} // namespace pebblewick::local_game
