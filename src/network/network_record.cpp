/*
 * Checks a published record against the host's limits and produces its canonical text. The record
 * must be a non-empty object holding only mode, playerId and snapshot, with a string mode from the
 * known list. playerId, when present, must be a 36-byte string. snapshot must be present and
 * either null or a version-2 snapshot whose world lists players, projectiles and effects within
 * their caps. Finally, the canonical text must fit within max_record_bytes.
 */
#include "network/network_record.hpp"

#include "support/json_member.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace pebblewick::network {
namespace {

using nlohmann::json;

constexpr std::array modes{std::string_view("local"), std::string_view("host"), std::string_view("guest"),
                           std::string_view("recovering"), std::string_view("offline")};
constexpr std::size_t player_id_bytes = 36;
constexpr std::uint64_t snapshot_version = 2;
constexpr std::size_t max_players = 6;
constexpr std::size_t max_projectiles = 32;
constexpr std::size_t max_effects = 64;

// A missing member or a non-array both fail, so every list must be present even when it is empty.
bool is_list_of_at_most(const json* value, std::size_t limit) {
    return value != nullptr && value->is_array() && value->size() <= limit;
}

bool has_known_keys(const json& record) {
    for (const auto& [key, value] : record.items()) {
        if (key != "mode" && key != "playerId" && key != "snapshot") {
            return false;
        }
    }
    return true;
}

bool is_known_mode(const std::string& mode) {
    for (const auto known : modes) {
        if (mode == known) {
            return true;
        }
    }
    return false;
}

// 2.0 and "2" are refused: the version must be the integer itself.
bool is_version_two(const json* version) {
    return version != nullptr && version->is_number_integer() && *version == snapshot_version;
}

bool is_relayable_snapshot(const json* snapshot) {
    if (snapshot == nullptr) {
        return false;
    }
    // A null snapshot is relayable as it stands; any other value needs a world and an integer
    // version.
    if (snapshot->is_null()) {
        return true;
    }
    const auto* world = find_member(*snapshot, "world");
    return world != nullptr && is_version_two(find_member(*snapshot, "version")) &&
           is_list_of_at_most(find_member(*world, "players"), max_players) &&
           is_list_of_at_most(find_member(*world, "projectiles"), max_projectiles) &&
           is_list_of_at_most(find_member(*world, "effects"), max_effects);
}

} // namespace

std::string canonical_text(const json& record) {
    // nlohmann keeps object keys in a std::map (byte order) and integers apart from floats.
    return record.dump(-1, ' ', false, json::error_handler_t::strict);
}

Result<std::string> accept_network_record(const json& record) {
    const auto refused = error("invalid network state");
    if (!record.is_object() || record.empty()) {
        return refused;
    }
    const auto* mode = find_member(record, "mode");
    if (mode == nullptr || !mode->is_string() || !has_known_keys(record)) {
        return refused;
    }
    if (const auto* player_id = find_member(record, "playerId");
        player_id != nullptr &&
        (!player_id->is_string() || player_id->get_ref<const std::string&>().size() != player_id_bytes)) {
        return refused;
    }
    if (!is_known_mode(mode->get<std::string>()) || !is_relayable_snapshot(find_member(record, "snapshot"))) {
        return refused;
    }
    auto text = canonical_text(record);
    // The limit applies to the canonical text, so whitespace and key order in the page's arguments
    // do not count against it.
    if (text.size() > max_record_bytes) {
        return refused;
    }
    return text;
}

} // namespace pebblewick::network
