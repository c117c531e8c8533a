#pragma once

#include "platform/asset_table.hpp"

namespace pebblewick {

// The page build output, compressed and linked into the program (generated at build time).
[[nodiscard]] platform::AssetTable embedded_asset_table();

} // namespace pebblewick
