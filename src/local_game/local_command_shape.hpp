#pragma once

#include "support/result.hpp"

#include <nlohmann/json.hpp>

namespace pebblewick::local_game {

enum class LocalKind { play, input, work };

// The kind of a local input command whose every field is well formed. Keys the rules do not
// know pass and travel on with the rest; the object holds at most five keys in all.
[[nodiscard]] Result<LocalKind> check_local_command_shape(const nlohmann::json& command);

} // namespace pebblewick::local_game
