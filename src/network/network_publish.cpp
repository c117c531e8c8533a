#include "local_game/stop_local_play.hpp"
#include "main/error_codes.hpp"
#include "network/network_record.hpp"
#include "network/network_relay.hpp"

#include <string>
#include <utility>

namespace pebblewick::network {
namespace {

using nlohmann::json;

json value_at(const json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found == object.end() ? json(nullptr) : *found;
}

bool changes_room(const json& stored, const json& incoming) {
    return value_at(stored, "mode") != value_at(incoming, "mode") ||
           value_at(value_at(stored, "snapshot"), "worldId") !=
               value_at(value_at(incoming, "snapshot"), "worldId");
}

// Stores the record, and only after the lock is released runs the clean-up of a change of room
// and relays the text to the overlay.
CommandResult store_and_relay(NetworkRelay& relay, const json& record, std::string text) {
    bool changed = false;
    {
        auto stored = relay.state.text.lock();
        if (!stored.ok()) {
            return error_codes::network_state_failed;
        }
        const auto previous = json::parse(*stored.value(), nullptr, false);
        if (previous.is_discarded()) {
            return error_codes::network_state_failed;
        }
        changed = changes_room(previous, record);
        *stored.value() = text;
    }
    if (changed) {
        relay.drag_regions.clear_drag_regions();
        relay.local.chat.close_chat();
        local_game::stop_local_play(relay.local);
    }
    if (!relay.local.events.emit("overlay", "network-world", std::move(text)).ok()) {
        return error_codes::network_event_failed;
    }
    return json(nullptr);
}

} // namespace

CommandResult network_publish(NetworkRelay& relay, const json& record) {
    auto text = accept_network_record(record);
    if (!text.ok()) {
        return error_codes::invalid_network_state;
    }
    return store_and_relay(relay, record, std::move(text).value());
}

void reset_network_state_on_main_load(NetworkRelay& relay) {
    const auto initial = json::parse(initial_network_text);
    if (const auto reset = store_and_relay(relay, initial, std::string(initial_network_text)); !reset.ok()) {
        relay.local.diagnostics.write_line("Network state reset failed: " + std::string(reset.code().text()));
    }
}

} // namespace pebblewick::network
