#pragma once

#include "local_game/local_game.hpp"
#include "support/result.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

namespace pebblewick::local_game {

// Sends one event with a JSON payload to one window.
[[nodiscard]] Result<void> send_event(LocalGame& game, std::string_view label, std::string_view event,
                                      const nlohmann::json& payload);

} // namespace pebblewick::local_game
