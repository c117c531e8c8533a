/*
 * Stores an accepted network record and relays it to the overlay, running the room-change clean-up
 * when the mode or world id differs from what was stored. The publish command and the main-load
 * reset both go through store_and_relay, so a reset is handled exactly like any other change of
 * room.
 */
#include "network/network_publish.hpp"

#include "bridge/error_codes.hpp"
#include "network/network_record.hpp"
#include "records/network_record_view.hpp"

#include <string>
#include <utility>

namespace pebblewick::network {
namespace {

using nlohmann::json;

bool changes_room(const NetworkRecordView& stored, const NetworkRecordView& incoming) {
    return stored.mode() != incoming.mode() || stored.world_id() != incoming.world_id();
}

// Stores the record, and only after the lock is released runs the clean-up of a change of room
// and relays the text to the overlay.
CommandResult store_and_relay(NetworkRelay& relay, const NetworkRecordView& incoming, std::string text) {
    bool changed = false;
    {
        auto stored = relay.state.text.lock();
        if (!stored.ok()) {
            return error_codes::network_state_failed;
        }
        // The stored text is parsed again so it can be compared with the incoming record; if it
        // does not parse, nothing is written and the call fails.
        const auto previous = parse_network_record(*stored.value());
        if (!previous) {
            return error_codes::network_state_failed;
        }
        changed = changes_room(*previous, incoming);
        *stored.value() = text;
    }
    if (changed) {
        relay.neighbours.clear_drag_regions();
        relay.neighbours.close_chat();
        relay.neighbours.stop_local_play();
    }
    // The text goes to the overlay window as a JSON string under "network-world". It is already
    // stored by now, so a failed emit still leaves the new record in place.
    if (!relay.events.emit(std::string("overlay"), "network-world", json(std::move(text)).dump()).ok()) {
        return error_codes::network_event_failed;
    }
    return json(nullptr);
}

} // namespace

CommandResult network_publish(NetworkRelay& relay, json record) {
    auto text = accept_network_record(record);
    if (!text.ok()) {
        return error_codes::invalid_network_state;
    }
    return store_and_relay(relay, NetworkRecordView(std::move(record)), std::move(text).value());
}

void reset_network_state_on_main_load(NetworkRelay& relay) {
    // The start text is stored in its canonical form, while the parsed view serves only the room
    // comparison.
    const NetworkRecordView initial(json::parse(initial_network_text));
    if (const auto reset = store_and_relay(relay, initial, std::string(initial_network_text)); !reset.ok()) {
        relay.app.diagnostics().write_line("Network state reset failed: " + std::string(reset.code().text()));
    }
}

} // namespace pebblewick::network
