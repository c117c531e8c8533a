/*
 * Tracks page listeners as a sorted set of (window label, event, handler id) entries, filled and
 * drained by two registered commands. It forwards an emitted event to the wrapped sink only for
 * windows with at least one matching entry. A labelled emit goes to that window alone; an
 * unlabelled one goes to each of the three windows in turn. The mutex guards only the set, so the
 * sink is called without it held.
 */
#include "bridge/event_bridge.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace pebblewick {
namespace {

// The windows an unlabelled emit is offered to, in this order.
constexpr std::array all_labels{WindowLabel::main, WindowLabel::overlay, WindowLabel::chat};

} // namespace

EventBridge::EventBridge(platform::EventSink& windows) : m_windows(windows) {}

Result<void> EventBridge::emit(std::optional<std::string> label, std::string event,
                               std::string payload_json) {
    if (label) {
        if (!listens(*label, event)) {
            // A window that does not listen is skipped and still counts as success.
            return {};
        }
        return m_windows.emit(std::move(label), std::move(event), std::move(payload_json));
    }
    Result<void> outcome;
    for (const auto window : all_labels) {
        if (!listens(label_of(window), event)) {
            continue;
        }
        if (auto sent = m_windows.emit(std::string(label_of(window)), event, payload_json); !sent.ok()) {
            // A failed send does not stop the loop; the rest still get the event, and the last
            // failure is what is returned.
            outcome = sent;
        }
    }
    return outcome;
}

bool EventBridge::listens(std::string_view label, std::string_view event) const {
    std::lock_guard lock(m_mutex);
    // Handler id 0 sorts first among entries with the same label and event, so lower_bound lands
    // on the first match if there is one.
    const auto first =
        m_listeners.lower_bound(std::make_tuple(std::string(label), std::string(event), std::uint32_t{0}));
    return first != m_listeners.end() && std::get<0>(*first) == label && std::get<1>(*first) == event;
}

void EventBridge::forget_window(std::string_view label) {
    std::lock_guard lock(m_mutex);
    // Removes every handler of that window, whatever its event.
    std::erase_if(m_listeners, [&](const auto& listener) { return std::get<0>(listener) == label; });
}

Result<void> EventBridge::add_commands(CommandRegistry& commands) {
    auto listen = commands.add(
        {"plugin:event|listen", std::nullopt, Runs::main_thread},
        [this](const Caller& caller, std::string event, std::uint32_t handler) -> CommandResult {
            std::lock_guard lock(m_mutex);
            // A repeated (label, event, handler) is already in the set and is not added twice.
            m_listeners.emplace(caller.label, std::move(event), handler);
            return nlohmann::json(handler);
        },
        arguments::EventName{"event"}, arguments::ListenerId{"handler"});
    if (!listen.ok()) {
        return listen;
    }
    return commands.add(
        {"plugin:event|unlisten", std::nullopt, Runs::main_thread},
        [this](const Caller& caller, std::string event, std::uint32_t id) -> CommandResult {
            std::lock_guard lock(m_mutex);
            // Erasing an entry that is absent does nothing, and the call still answers null.
            m_listeners.erase(std::make_tuple(caller.label, std::move(event), id));
            return nlohmann::json(nullptr);
        },
        arguments::EventName{"event"}, arguments::ListenerId{"eventId"});
}

} // namespace pebblewick
