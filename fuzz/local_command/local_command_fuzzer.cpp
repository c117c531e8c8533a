#include "harness/invariant.hpp"
#include "harness/page_arguments.hpp"
#include "local_game/local_command_shape.hpp"
#include "support/json_member.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace pebblewick::fuzz {
namespace {

using local_game::LocalKind;
using nlohmann::json;

// The page's largest exact integer: a larger sequence number would repeat on the page's side.
constexpr std::uint64_t max_seq = 9007199254740991;

bool is_axis(const json& value) {
    return value.is_number_integer() && value >= -1 && value <= 1;
}

const char* name_of(LocalKind kind) {
    switch (kind) {
    case LocalKind::play:
        return "play";
    case LocalKind::input:
        return "input";
    case LocalKind::work:
        return "work";
    }
    return "";
}

// What the overlay relies on when it receives an accepted command: the fields it reads are
// there and within range, and the relayed text is written without error.
void check_accepted(const json& command, LocalKind kind) {
    require(command.is_object() && command.size() <= 5, "an accepted command is a small object");
    require(member_or_null(command, "kind") == name_of(kind), "the answered kind is the command's kind");
    const auto& seq = member_or_null(command, "seq");
    require(seq.is_number_integer() && seq >= 1 && seq <= max_seq,
            "an accepted seq is a positive exact integer");
    const auto& movement = member_or_null(command, "movement");
    require(movement.is_object() && movement.size() == 2 && is_axis(member_or_null(movement, "x")) &&
                is_axis(member_or_null(movement, "y")),
            "an accepted movement is one step on each axis");
    const auto* action = find_member(command, "action");
    require(action == nullptr || *action == "melee" || *action == "stone", "an accepted action is known");
    const auto* restore = find_member(command, "restore");
    require(restore == nullptr || (kind == LocalKind::work && *restore == true),
            "only a work command restores");
    const auto relayed = command.dump();
    require(json::parse(relayed) == command, "the relayed text reads back as the command");
}

} // namespace
} // namespace pebblewick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto arguments = pebblewick::fuzz::page_arguments("local_control", data, size);
    if (!arguments) {
        return 0;
    }
    // Converted as the bridge hands whole arguments on.
    const nlohmann::json command(*arguments);
    const auto kind = pebblewick::local_game::check_local_command_shape(command);
    if (kind.ok()) {
        pebblewick::fuzz::check_accepted(command, kind.value());
    } else {
        pebblewick::fuzz::require(kind.error().text == "invalid local command", "a refusal answers one text");
    }
    return 0;
}
