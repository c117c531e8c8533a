#include "chat/chat_window_event.hpp"

#include "chat/close_chat.hpp"

namespace pebblewick::chat {

void handle_chat_window_event(Chat& chat, platform::Window& window, const platform::WindowEvent& event) {
    if (window.label() != chat_label) {
        return;
    }
    if (event.kind() == platform::WindowEventKind::destroyed) {
        close_chat(chat);
        return;
    }
    if (event.kind() != platform::WindowEventKind::focus_changed || event.focused()) {
        return;
    }
    // Keyboard focus can leave for a moment (an input method's popup) while the window stays in
    // front; only a real move to another window ends chat.
    const auto in_front = window.is_foreground();
    if (!in_front.ok() || !in_front.value()) {
        close_chat(chat);
    }
}

} // namespace pebblewick::chat
