#pragma once

#include "platform/app_icon.hpp"
#include "platform/asset_table.hpp"

namespace pebblewick {

// The page build output, compressed and linked into the program (generated at build time).
[[nodiscard]] platform::AssetTable embedded_asset_table();
// The application icon the program carries (generated at build time from assets/icon).
[[nodiscard]] platform::AppIcon embedded_app_icon();

} // namespace pebblewick
