/*
 * Fuzzes the network record along two paths from one input. The raw bytes are parsed as a stored
 * record text, and any view that comes out must answer its queries in line with its mode. When the
 * bridge's parser also accepts the bytes as `network_publish` arguments, that value goes to the
 * acceptance check. An accepted record must come back as a canonical text within the size limit
 * that reads back the same, stays canonical and is accepted again. It must also have a known mode,
 * a 36-byte player id if any, and a snapshot of version 2 or none. Parsing that stored text must
 * give a view with the same mode that passes the same view checks.
 */
#include "harness/invariant.hpp"
#include "harness/page_arguments.hpp"
#include "network/network_record.hpp"
#include "records/network_record_view.hpp"
#include "support/json_member.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pebblewick::fuzz {
namespace {

using nlohmann::json;

bool is_one_of(const json& value, std::initializer_list<std::string_view> texts) {
    // A missing, null or numeric value matches no text, so such a mode counts as neither in a room
    // nor offline.
    if (!value.is_string()) {
        return false;
    }
    const auto& text = value.get_ref<const std::string&>();
    for (const auto candidate : texts) {
        if (text == candidate) {
            return true;
        }
    }
    return false;
}

// The queries the host asks of the stored record: whatever the text holds, they answer, and
// they agree with each other.
void check_view(const network::NetworkRecordView& view) {
    const auto& mode = view.mode();
    require(view.in_room() == is_one_of(mode, {"host", "guest"}), "in a room means host or guest");
    require(view.play_allowed() == !is_one_of(mode, {"offline", "recovering"}),
            "play is allowed unless offline or recovering");
    // The check runs one way only: a host or recovering host need not report guests.
    if (view.hosting_guests()) {
        require(is_one_of(mode, {"host", "recovering"}), "only a host or a recovering host has guests");
    }
    // The player check applies only when the view holds a string id; a null or missing id skips
    // it.
    if (view.player_id().is_string()) {
        require(view.is_own_player(view.player_id().get<std::string>()) == view.in_room(),
                "the own player is the record's player while in a room");
    }
}

// What the overlay and the stored record rely on once a record is accepted: one canonical text,
// within the size limit, of a record in the shape the relay checks.
void check_accepted(const json& record, const std::string& text) {
    require(text == network::canonical_text(record), "the stored text is the canonical one");
    require(text.size() <= network::max_record_bytes, "the stored text keeps the size limit");
    // The canonical text must parse as JSON without throwing; a parse exception would abort the
    // run as a crash too.
    const auto reread = json::parse(text);
    require(reread == record, "the stored text reads back as the record");
    require(network::canonical_text(reread) == text, "the canonical text of the stored text is itself");
    require(network::accept_network_record(reread).ok(), "a stored record is accepted again");

    require(is_one_of(record.at("mode"), {"local", "host", "guest", "recovering", "offline"}),
            "an accepted record has a known mode");
    const auto* player_id = find_member(record, "playerId");
    require(player_id == nullptr || (player_id->is_string() && player_id->get<std::string>().size() == 36),
            "an accepted player id is a 36-byte text");
    const auto& snapshot = member_or_null(record, "snapshot");
    const auto& version = member_or_null(snapshot, "version");
    // The null case is tested first, so the version matters only when a snapshot is present; a
    // version of 2.0 would fail the integer test.
    require(snapshot.is_null() || (version.is_number_integer() && version == 2),
            "an accepted snapshot is null or of version 2, written as an integer");

    // This parses the stored text, not the fuzz input, so the view checks also cover what the host
    // later reads back.
    const auto view = network::parse_network_record(text);
    require(view.has_value(), "the stored text parses");
    require(view->mode() == record.at("mode"), "the view reads the stored mode");
    check_view(*view);
}

void check(std::string_view input, const json* record) {
    // Raw bytes go to the record parser whether or not the bridge accepted them as arguments.
    if (const auto view = network::parse_network_record(input)) {
        check_view(*view);
    }
    // Null here means the bridge refused the arguments, so only the raw-text path was exercised.
    if (record == nullptr) {
        return;
    }
    const auto accepted = network::accept_network_record(*record);
    if (accepted.ok()) {
        check_accepted(*record, accepted.value());
    } else {
        // Every refusal, whatever its cause, must carry the same single message.
        require(accepted.error().text == "invalid network state", "a refused record answers one text");
    }
}

} // namespace
} // namespace pebblewick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto arguments = pebblewick::fuzz::page_arguments("network_publish", data, size);
    // Converted as the bridge hands whole arguments on.
    const auto record = arguments ? std::optional<nlohmann::json>(*arguments) : std::nullopt;
    pebblewick::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size),
                            record ? &*record : nullptr);
    return 0;
}
