/*
 * Checks a drop of the player's own character from the overlay and passes it to the main window as
 * a "character-place" event with [x, y]. The checks run in order, so the first one that fails
 * picks the error code.
 */
#include "drag/overlay_place.hpp"

#include "bridge/error_codes.hpp"
#include "records/control_queries.hpp"
#include "records/local_session.hpp"
#include "records/network_record_view.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pebblewick::drag {
namespace {

// The largest world the snapshot format allows, in world units.
constexpr double max_coordinate = 16384.0;

// Bounds are inclusive: 0 and 16384 pass, while 16384.5, negative values, NaN and infinities fail.
bool within_world(double value) {
    return std::isfinite(value) && value >= 0 && value <= max_coordinate;
}

} // namespace

CommandResult overlay_place(const ManagedState& state, platform::EventSink& events,
                            const std::string& player_id, double x, double y) {
    // An unregistered LocalSession counts as not playing.
    const auto session = state.find<local_game::LocalSession>();
    if (session && session->play_active()) {
        return error_codes::work_only;
    }
    if (overlay::focus_mode_on(state)) {
        return error_codes::work_only;
    }
    const auto network = state.find<network::NetworkState>();
    if (!network) {
        return error_codes::network_state_failed;
    }
    const auto text = network::network_text(*network);
    if (!text.ok()) {
        return error_codes::network_state_failed;
    }
    const auto record = network::parse_network_record(text.value());
    if (!record) {
        return error_codes::invalid_network_state;
    }
    if (!record->is_own_player(player_id)) {
        return error_codes::own_character_only;
    }
    if (!within_world(x) || !within_world(y)) {
        return error_codes::invalid_position;
    }
    // The event goes to the window labelled "main". A failed emit returns drag_event_failed.
    if (!events.emit(std::string("main"), "character-place", nlohmann::json::array({x, y}).dump()).ok()) {
        return error_codes::drag_event_failed;
    }
    return nlohmann::json(nullptr);
}

} // namespace pebblewick::drag
