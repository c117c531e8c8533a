/*
 * Implements the three chat commands and registers them with the bridge. chat_open is callable
 * from main and runs on the task runtime. It uses up the armed request, stops local play, shows
 * the window through show_chat_window, and calls close_chat on any failure or withdrawal so
 * `is_open` is not left set. chat_update and chat_close are callable only from the chat window and
 * run on the main thread. chat_update forwards the draft to main, and chat_close may resume key
 * capture after closing.
 */
#include "chat/chat_commands.hpp"

#include "bridge/error_codes.hpp"
#include "chat/chat_allowed.hpp"
#include "chat/chat_text.hpp"
#include "chat/close_chat.hpp"
#include "chat/show_chat_window.hpp"
#include "records/network_record_view.hpp"

#include <cmath>

namespace pebblewick::chat {
namespace {

using nlohmann::json;

// NaN and the infinities fail isfinite, so only 0 to 1 inclusive passes; for example 0.5 passes
// and 1.0001 fails.
[[nodiscard]] bool is_fraction(double value) {
    return std::isfinite(value) && value >= 0 && value <= 1;
}

// The chat window is in front and not minimised; an unreadable window is not in front.
[[nodiscard]] bool chat_in_front(Chat& chat) {
    const auto window = chat.app.window(chat_label);
    if (!window) {
        return false;
    }
    // A failed foreground query counts as not in front, so chat_close then skips resuming capture.
    const auto in_front = window->is_foreground();
    return in_front.ok() && in_front.value();
}

} // namespace

CommandResult chat_open(Chat& chat, double x, double y) {
    // The armed "/" is used up by every call that passed the window guard, so a refused call
    // cannot be retried without a new "/".
    const bool armed = chat.state.requested.exchange(false);
    // All four checks answer the same code, so the page cannot tell a missing "/" from a point
    // outside 0..1 or a state that forbids chat.
    if (!armed || !is_fraction(x) || !is_fraction(y) || !chat_allowed_now(chat)) {
        return error_codes::chat_unavailable;
    }
    // Play stops before any window work, so it stays stopped even when the show below fails.
    chat.neighbours.stop_local_play();
    const auto shown = show_chat_window(chat, x, y);
    if (!shown.ok()) {
        // close_chat clears the `is_open` that show_chat_window may have left set, and hides the
        // window when it was marked open.
        close_chat(chat);
        return error_codes::chat_open_failed;
    }
    // Withdrawn means chat stopped being allowed or a close ran meanwhile; the page gets the same
    // code as for a refused open.
    if (shown.value() == ShowOutcome::withdrawn) {
        close_chat(chat);
        return error_codes::chat_unavailable;
    }
    return json(nullptr);
}

CommandResult chat_update(Chat& chat, const std::string& current, const std::string& previous) {
    // An update that arrives after a close gets chat_closed rather than reaching main.
    if (!chat.state.is_open.load()) {
        return error_codes::chat_closed;
    }
    if (!is_valid_chat_text(current) || !is_valid_chat_text(previous)) {
        return error_codes::invalid_chat;
    }
    // Only main receives the event, as a JSON array of current then previous; "hi" and "h" become
    // ["hi","h"].
    if (!chat.events.emit("main", "chat-draft", json::array({current, previous}).dump()).ok()) {
        return error_codes::chat_event_failed;
    }
    return json(nullptr);
}

CommandResult chat_close(Chat& chat) {
    // Closing when not open is still answered with success, and close_chat still clears a pending
    // "/".
    if (!chat.state.is_open.load()) {
        close_chat(chat);
        return json(nullptr);
    }
    // Read before close_chat hides the window, since afterwards it could no longer be in front.
    const bool was_in_front = chat_in_front(chat);
    close_chat(chat);
    // Capture resumes only if the user was still in chat, focus mode is off and the network allows
    // play; a failure is only logged, because chat has closed either way.
    if (was_in_front && !chat.neighbours.focus_mode_on() && network::network_play_allowed(chat.network)) {
        if (auto resumed = chat.neighbours.start_key_capture(); !resumed.ok()) {
            chat.app.diagnostics().write_line("Could not resume PLAY after chat: " + resumed.error().text);
        }
    }
    return json(nullptr);
}

Result<void> add_chat_commands(CommandRegistry& commands, Chat& chat) {
    // The first failed add returns at once, leaving the later commands unregistered.
    if (auto added = commands.add(
            CommandSpec{"chat_open", WindowLabel::main, Runs::task_runtime},
            [&chat](const Caller&, const arguments::JsonNumber& x, const arguments::JsonNumber& y) {
                return chat_open(chat, x.value, y.value);
            },
            arguments::Number{"x"}, arguments::Number{"y"});
        !added.ok()) {
        return added;
    }
    if (auto added = commands.add(
            CommandSpec{"chat_update", WindowLabel::chat, Runs::main_thread},
            [&chat](const Caller&, const std::string& current, const std::string& previous) {
                return chat_update(chat, current, previous);
            },
            arguments::Text{"current"}, arguments::Text{"previous"});
        !added.ok()) {
        return added;
    }
    return commands.add(CommandSpec{"chat_close", WindowLabel::chat, Runs::main_thread},
                        [&chat](const Caller&) { return chat_close(chat); });
}

} // namespace pebblewick::chat
