/*
 * Answers yes/no questions about the stored network record by parsing its text again on each call,
 * with the lock held only inside read_record. Missing keys and non-object values read as null, so
 * an absent mode matches none of the modes tested for.
 */
#include "network/network_queries.hpp"

#include <nlohmann/json.hpp>
#include <optional>

namespace pebblewick::network {
namespace {

using nlohmann::json;

std::optional<json> read_record(NetworkState& state) {
    auto text = state.text.lock();
    if (!text.ok()) {
        return std::nullopt;
    }
    // The non-throwing parse marks bad text as discarded instead of throwing.
    auto record = json::parse(*text.value(), nullptr, false);
    if (record.is_discarded()) {
        return std::nullopt;
    }
    return record;
}

// A missing key reads as null, as the record's comparisons require.
json value_at(const json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found == object.end() ? json(nullptr) : *found;
}

bool some_member(const json& members, const json& role, const json* player_id = nullptr) {
    for (const auto& member : members) {
        if (value_at(member, "role") == role &&
            (player_id == nullptr || value_at(member, "playerId") == *player_id)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool network_in_room(NetworkState& state) {
    const auto record = read_record(state);
    if (!record) {
        return false;
    }
    const auto mode = value_at(*record, "mode");
    return mode == "host" || mode == "guest";
}

bool network_play_allowed(NetworkState& state) {
    const auto record = read_record(state);
    if (!record) {
        return false;
    }
    const auto mode = value_at(*record, "mode");
    return mode != "offline" && mode != "recovering";
}

bool network_hosting_guests(NetworkState& state) {
    const auto record = read_record(state);
    if (!record) {
        return false;
    }
    // A snapshot that is null or lacks members yields null here, which fails the array test.
    const auto members = value_at(value_at(*record, "snapshot"), "members");
    if (!members.is_array()) {
        return false;
    }
    const auto mode = value_at(*record, "mode");
    // As host, any guest counts: members [{"role":"host"},{"role":"guest"}] gives true.
    if (mode == "host") {
        return some_member(members, "guest");
    }
    // While recovering, the room counts only if a host member carries this player's own playerId
    // and some guest is present. A record without playerId matches only a host member that also
    // lacks one, since both read as null.
    if (mode == "recovering") {
        const auto own_id = value_at(*record, "playerId");
        return some_member(members, "host", &own_id) && some_member(members, "guest");
    }
    return false;
}

} // namespace pebblewick::network
