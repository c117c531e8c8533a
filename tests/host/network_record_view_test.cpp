/*
 * Tests network_in_room, network_play_allowed and network_hosting_guests against texts written
 * straight into a NetworkState, so publish validation is bypassed and even unparseable text can be
 * stored. Each row gives the stored text and the three answers expected from it.
 */
#include "local_game_test_support.hpp"
#include "records/network_record_view.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pebblewick::testing {
namespace {

using nlohmann::json;

const std::string own_id = "00000000-0000-4000-8000-0000000000f1";
const std::string other_id = "00000000-0000-4000-8000-0000000000f2";

json member(const std::string& player_id, const std::string& role) {
    return {{"playerId", player_id}, {"role", role}};
}

// Builds a text whose snapshot holds only members, with no version or world. Publish would refuse
// this, which is why it is stored directly. playerId is added only when given.
std::string record(const std::string& mode, const json& members, const json& player_id = nullptr) {
    json result = {{"mode", mode}, {"snapshot", {{"members", members}}}};
    if (!player_id.is_null()) {
        result["playerId"] = player_id;
    }
    return result.dump();
}

struct QueryCase {
    std::string description;
    std::string stored;
    bool in_room;
    bool play_allowed;
    bool hosting_guests;
};

// In this table, in_room holds only for host and guest modes. Play is refused in recovering,
// offline and unparseable text. hosting_guests needs a guest member while hosting, or while
// recovering with the own playerId as host. Members that are not a list count as no guests.
std::vector<QueryCase> query_cases() {
    const auto host_and_guest = json::array({member(own_id, "host"), member(other_id, "guest")});
    return {
        {"the start record", R"({"mode":"local","snapshot":null})", false, true, false},
        {"hosting alone", record("host", json::array({member(own_id, "host")})), true, true, false},
        {"hosting a guest", record("host", host_and_guest), true, true, true},
        {"visiting", record("guest", host_and_guest), true, true, false},
        {"recovering as the host with a guest", record("recovering", host_and_guest, own_id), false, false,
         true},
        {"recovering as a guest", record("recovering", host_and_guest, other_id), false, false, false},
        {"recovering without snapshot",
         R"({"mode":"recovering","snapshot":null,"playerId":")" + own_id + R"("})", false, false, false},
        {"offline", R"({"mode":"offline","snapshot":null})", false, false, false},
        {"members that are no list", record("host", json::object()), true, true, false},
        {"a mode that is no text", R"({"mode":3,"snapshot":null})", false, true, false},
        {"a text that does not parse", "{", false, false, false},
    };
}

class NetworkQueriesTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(NetworkQueriesTest, AnswerFromTheStoredRecord) {
    const auto& test = GetParam();
    network::NetworkState state;
    *state.text.lock().value() = test.stored;

    EXPECT_EQ(network::network_in_room(state), test.in_room);
    EXPECT_EQ(network::network_play_allowed(state), test.play_allowed);
    EXPECT_EQ(network::network_hosting_guests(state), test.hosting_guests);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkQueriesTest, ::testing::ValuesIn(query_cases()),
                         [](const auto& row) { return as_test_name(row.param.description); });

} // namespace
} // namespace pebblewick::testing
