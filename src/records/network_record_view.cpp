/*
 * Reads the host's stored network record: the text is copied out under its lock, parsed without
 * exceptions into a view, and the view answers questions about the mode and the room's members.
 * Missing members read as null, so comparing them with a string is simply false. The three
 * network_* helpers chain copy, parse and question, and answer false on any failure.
 */
#include "records/network_record_view.hpp"

#include "support/json_member.hpp"

namespace pebblewick::network {
namespace {

using nlohmann::json;

// True when any member has the given role and, when player_id is given, that playerId as well.
bool some_member(const json& members, const json& role, const json* player_id = nullptr) {
    for (const auto& member : members) {
        if (member_or_null(member, "role") == role &&
            (player_id == nullptr || member_or_null(member, "playerId") == *player_id)) {
            return true;
        }
    }
    return false;
}

// The text is a copy, so the lock is already released before parsing and the question run.
template <typename Question> bool ask(NetworkState& state, Question question) {
    const auto text = network_text(state);
    if (!text.ok()) {
        return false;
    }
    const auto record = parse_network_record(text.value());
    return record && question(*record);
}

} // namespace

const json& NetworkRecordView::mode() const {
    return member_or_null(m_record, "mode");
}

const json& NetworkRecordView::player_id() const {
    return member_or_null(m_record, "playerId");
}

const json& NetworkRecordView::world_id() const {
    return member_or_null(member_or_null(m_record, "snapshot"), "worldId");
}

bool NetworkRecordView::in_room() const {
    return mode() == "host" || mode() == "guest";
}

bool NetworkRecordView::play_allowed() const {
    return mode() != "offline" && mode() != "recovering";
}

bool NetworkRecordView::hosting_guests() const {
    const auto& members = member_or_null(member_or_null(m_record, "snapshot"), "members");
    if (!members.is_array()) {
        return false;
    }
    if (mode() == "host") {
        return some_member(members, "guest");
    }
    if (mode() == "recovering") {
        // While recovering, the player counts as hosting only if the snapshot lists them as its
        // host and a guest is still present.
        return some_member(members, "host", &player_id()) && some_member(members, "guest");
    }
    return false;
}

bool NetworkRecordView::is_own_player(std::string_view id) const {
    return in_room() && player_id().is_string() && player_id().get_ref<const std::string&>() == id;
}

Result<std::string> network_text(NetworkState& state) {
    const auto text = state.text.lock();
    if (!text.ok()) {
        return text.error();
    }
    return *text.value();
}

std::optional<NetworkRecordView> parse_network_record(std::string_view text) {
    // With no callback and exceptions disabled, bad input yields a discarded value instead of
    // throwing.
    auto record = json::parse(text, nullptr, false);
    if (record.is_discarded()) {
        return std::nullopt;
    }
    return NetworkRecordView(std::move(record));
}

bool network_in_room(NetworkState& state) {
    return ask(state, [](const NetworkRecordView& record) { return record.in_room(); });
}

bool network_play_allowed(NetworkState& state) {
    return ask(state, [](const NetworkRecordView& record) { return record.play_allowed(); });
}

bool network_hosting_guests(NetworkState& state) {
    return ask(state, [](const NetworkRecordView& record) { return record.hosting_guests(); });
}

} // namespace pebblewick::network
