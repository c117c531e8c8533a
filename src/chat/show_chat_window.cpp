#include "chat/show_chat_window.hpp"

#include "chat/chat_allowed.hpp"
#include "chat/chat_placement.hpp"
#include "platform/run_on_main_and_wait.hpp"

#include <memory>

namespace pebblewick::chat {
namespace {

using WindowPtr = std::shared_ptr<platform::Window>;

Result<WindowPtr> chat_window(Chat& chat) {
    if (auto existing = chat.app.window(chat_label)) {
        return existing;
    }
    if (!chat.entry) {
        return error("Missing chat configuration");
    }
    auto& app = chat.app;
    const auto& entry = *chat.entry;
    return platform::run_on_main_and_wait<WindowPtr>(app.main_thread(), chat.clock,
                                                     [&app, &entry] { return app.create_window(entry); });
}

Result<platform::MonitorInfo> primary_monitor(Chat& chat) {
    auto& app = chat.app;
    return platform::run_on_main_and_wait<platform::MonitorInfo>(app.main_thread(), chat.clock,
                                                                 [&app] { return app.primary_monitor(); });
}

} // namespace

Result<ShowOutcome> show_chat_window(Chat& chat, double x, double y) {
    const auto window = chat_window(chat);
    if (!window.ok()) {
        return window.error();
    }
    const auto monitor = primary_monitor(chat);
    if (!monitor.ok()) {
        return monitor.error();
    }
    auto& shown = *window.value();
    if (auto placed = shown.set_position(chat_window_position(monitor.value(), x, y)); !placed.ok()) {
        return placed.error();
    }
    chat.state.is_open.exchange(true);
    if (!chat_allowed_now(chat)) {
        return ShowOutcome::withdrawn;
    }
    if (auto revealed = shown.show(); !revealed.ok()) {
        return revealed.error();
    }
    if (auto focused = shown.set_focus(); !focused.ok()) {
        return focused.error();
    }
    if (auto told = chat.events.emit(std::nullopt, "chat-opened", "null"); !told.ok()) {
        return told.error();
    }
    return ShowOutcome::shown;
}

} // namespace pebblewick::chat
