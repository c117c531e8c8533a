#pragma once

#include "records/network_state.hpp"
#include "support/result.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pebblewick::network {

// The stored network record as the host reads it. A missing member reads as null, as the
// record's comparisons require.
class NetworkRecordView {
  public:
    explicit NetworkRecordView(nlohmann::json record) : m_record(std::move(record)) {}

    [[nodiscard]] const nlohmann::json& mode() const;
    [[nodiscard]] const nlohmann::json& player_id() const;
    // The snapshot's worldId: the room the record belongs to.
    [[nodiscard]] const nlohmann::json& world_id() const;

    // The mode is "host" or "guest".
    [[nodiscard]] bool in_room() const;
    // The mode is neither "offline" nor "recovering".
    [[nodiscard]] bool play_allowed() const;
    // The player's own room has a guest in it.
    [[nodiscard]] bool hosting_guests() const;
    // The player is in a room and `player_id` is the player's own.
    [[nodiscard]] bool is_own_player(std::string_view player_id) const;

  private:
    nlohmann::json m_record;
};

// A copy of the stored text; fails when its lock is poisoned.
[[nodiscard]] Result<std::string> network_text(NetworkState& state);
// Empty when the text does not parse.
[[nodiscard]] std::optional<NetworkRecordView> parse_network_record(std::string_view text);

// Each answers false when the lock is poisoned or the stored text does not parse, so a broken
// state never opens chat, never asks for an exit confirmation and keeps local play off.
[[nodiscard]] bool network_in_room(NetworkState& state);
[[nodiscard]] bool network_play_allowed(NetworkState& state);
[[nodiscard]] bool network_hosting_guests(NetworkState& state);

} // namespace pebblewick::network
