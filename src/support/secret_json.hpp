#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace pebblewick {

// Overwrites every text `value` holds, object keys included, with zero bytes, and leaves it null.
// The JSON library releases its texts without clearing them.
void wipe_json(nlohmann::json& value);

// The compact JSON text of `value`, bytes that are not UTF-8 replaced. The text may hold a secret,
// so each buffer it outgrows while it is written is zeroed before it is released; the answer is
// the only copy left.
[[nodiscard]] std::string dump_json_wiping(const nlohmann::json& value);

} // namespace pebblewick
