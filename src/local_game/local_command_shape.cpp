/*
 * Checks the shape of a local input command object before it is relayed to the overlay.
 * check_local_command_shape tests the key count, then kind, seq, kind's value, movement, the
 * optional action and the optional restore, refusing with one shared error at the first failure.
 * The helpers test single values and treat a missing member (a null pointer) as a failure.
 */
#include "local_game/local_command_shape.hpp"

#include "support/json_member.hpp"

#include <cstdint>
#include <optional>

namespace pebblewick::local_game {
namespace {

using nlohmann::json;

constexpr std::size_t max_keys = 5;
// The largest integer a page's number holds exactly.
constexpr std::uint64_t max_seq = 9007199254740991;

// The parser keeps "1.0" and "1e3" as floating-point numbers, so an integer type means the page
// wrote the number without fraction or exponent.
bool is_seq(const json* value) {
    if (value == nullptr || !value->is_number_integer()) {
        return false;
    }
    if (value->is_number_unsigned()) {
        const auto seq = value->get<std::uint64_t>();
        return seq >= 1 && seq <= max_seq;
    }
    // seq >= 1 is tested before the cast, so the cast to unsigned only ever sees positive values.
    const auto seq = value->get<std::int64_t>();
    return seq >= 1 && static_cast<std::uint64_t>(seq) <= max_seq;
}

bool is_axis(const json* value) {
    if (value == nullptr || !value->is_number_integer()) {
        return false;
    }
    // x and y must be -1, 0 or 1; an unsigned value needs only the upper bound, so 2 fails.
    if (value->is_number_unsigned()) {
        return value->get<std::uint64_t>() <= 1;
    }
    const auto axis = value->get<std::int64_t>();
    return axis >= -1 && axis <= 1;
}

bool is_movement(const json* value) {
    // Exactly two members with both x and y found means movement holds those two keys and nothing
    // else.
    return value != nullptr && value->is_object() && value->size() == 2 &&
           is_axis(find_member(*value, "x")) && is_axis(find_member(*value, "y"));
}

std::optional<LocalKind> kind_of(const std::string& text) {
    if (text == "input") {
        return LocalKind::input;
    }
    if (text == "play") {
        return LocalKind::play;
    }
    if (text == "work") {
        return LocalKind::work;
    }
    return std::nullopt;
}

} // namespace

Result<LocalKind> check_local_command_shape(const json& command) {
    // Every refusal returns this same error, so the caller cannot tell which rule failed.
    const auto refused = error("invalid local command");
    if (!command.is_object() || command.size() > max_keys) {
        return refused;
    }
    const auto* kind_text = find_member(command, "kind");
    if (kind_text == nullptr || !kind_text->is_string()) {
        return refused;
    }
    if (!is_seq(find_member(command, "seq"))) {
        return refused;
    }
    const auto kind = kind_of(kind_text->get<std::string>());
    if (!kind) {
        return refused;
    }
    // movement is required for every kind, work included.
    if (!is_movement(find_member(command, "movement"))) {
        return refused;
    }
    // action is optional; when present it must equal one of the two strings, so a number or null
    // also fails.
    if (const auto* action = find_member(command, "action");
        action != nullptr && *action != "melee" && *action != "stone") {
        return refused;
    }
    // restore is optional and allowed only on a work command and only with the value true;
    // {"kind":"play","restore":true} is refused.
    if (const auto* restore = find_member(command, "restore");
        restore != nullptr && (*kind != LocalKind::work || *restore != true)) {
        return refused;
    }
    return *kind;
}

} // namespace pebblewick::local_game
