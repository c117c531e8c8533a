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
    // The network and focus commands close chat on the main thread, so the window is shown there
    // and only while chat is still open: a close that ran after the check above has hidden a
    // window that was not shown yet, and showing it now would leave it on screen, closed. A close
    // from another thread that comes after this step queues its hide behind it.
    return platform::run_on_main_and_wait<ShowOutcome>(
        chat.app.main_thread(), chat.clock, [&chat, &shown]() -> Result<ShowOutcome> {
            if (!chat.state.is_open.load()) {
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
        });
}

} // namespace pebblewick::chat
