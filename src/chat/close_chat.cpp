/*
 * Closes chat and hands the foreground back. close_chat first clears the armed request; then only
 * the call that turns `is_open` from true to false goes on. That call blanks main's draft, takes
 * and clears the saved foreground handle, and hides the window.
 */
#include "chat/close_chat.hpp"

namespace pebblewick::chat {
namespace {

// A lock failure and a missing saved handle both give 0, which restore_foreground_after_chat
// treats as nothing to restore.
[[nodiscard]] std::uint64_t take_previous_foreground(ChatState& state) {
    auto previous = state.previous_foreground.lock();
    if (!previous.ok()) {
        return 0;
    }
    return std::exchange(*previous.value(), std::nullopt).value_or(0);
}

} // namespace

void close_chat(Chat& chat) {
    chat.state.requested.exchange(false);
    if (!chat.state.is_open.exchange(false)) {
        return;
    }
    static_cast<void>(chat.events.emit("main", "chat-draft", R"(["",""])"));
    const auto window = chat.app.window(chat_label);
    if (!window) {
        return;
    }
    restore_foreground_after_chat(chat, *window, take_previous_foreground(chat.state));
    static_cast<void>(window->hide());
}

void restore_foreground_after_chat(Chat& chat, platform::Window& chat_window, std::uint64_t saved) {
    const auto in_front = chat_window.is_foreground();
    // The saved handle is taken even when no restore happens, so a later close cannot reuse it.
    if (!in_front.ok() || !in_front.value() || saved == 0) {
        return;
    }
    static_cast<void>(chat.foreground.activate_if_shown(saved));
}

} // namespace pebblewick::chat
