#include "drag/drag_commands.hpp"
#include "main/error_codes.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pebblewick::drag {
namespace {

// The largest world the snapshot format allows, in world units.
constexpr double max_coordinate = 16384.0;

bool is_own_character(const nlohmann::json& record, const std::string& player_id) {
    if (!record.is_object()) {
        return false;
    }
    const auto mode = record.find("mode");
    if (mode == record.end() || !(*mode == "host" || *mode == "guest")) {
        return false;
    }
    const auto own = record.find("playerId");
    return own != record.end() && own->is_string() && own->get_ref<const std::string&>() == player_id;
}

bool within_world(double value) {
    return std::isfinite(value) && value >= 0 && value <= max_coordinate;
}

} // namespace

CommandResult overlay_place(const DragPorts& ports, const std::string& player_id, double x, double y) {
    if (ports.local_play_active()) {
        return error_codes::work_only;
    }
    if (ports.focus_mode()) {
        return error_codes::work_only;
    }
    const auto text = ports.network_state_text();
    if (!text.ok()) {
        return error_codes::network_state_failed;
    }
    const auto record = nlohmann::json::parse(text.value(), nullptr, false);
    if (record.is_discarded()) {
        return error_codes::invalid_network_state;
    }
    if (!is_own_character(record, player_id)) {
        return error_codes::own_character_only;
    }
    if (!within_world(x) || !within_world(y)) {
        return error_codes::invalid_position;
    }
    ports.events.emit("main", "character-place", nlohmann::json::array({x, y}).dump());
    return nlohmann::json(nullptr);
}

} // namespace pebblewick::drag
