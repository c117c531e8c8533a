#pragma once

#include "app/content_policy.hpp"
#include "bridge/access_table.hpp"
#include "platform/app_builder.hpp"
#include "platform/asset_table.hpp"
#include "support/result.hpp"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace pebblewick {

struct PackageInfo {
    std::string product_name;
    std::string version;
    std::string description;
    std::string package_name;
    std::vector<std::string> authors;
};

// The fixed configuration the program runs with; built once at start, read-only afterwards.
// `platform` holds the windows, policy, schemes and assets the platform serves.
struct AppConfig {
    PackageInfo package;
    platform::AppSettings platform;
    AccessTable access;
};

inline constexpr std::string_view app_identifier = "dev.pebblewick.app";
// How long the overlay's page waits at most for the main page's first paint before it loads.
inline constexpr std::chrono::milliseconds main_page_paint_wait{5000};

// The build's own server origin and flavour, serving `assets` and showing `icon`.
[[nodiscard]] Result<AppConfig> build_app_config(platform::AssetTable assets, platform::AppIcon icon);
// The same with the build-time values given and no icon, so every variant can be checked.
[[nodiscard]] Result<AppConfig> build_app_config(platform::AssetTable assets, std::string_view server_origin,
                                                 BuildFlavour flavour);

// The entry with this label, or null when the configuration has none.
[[nodiscard]] const platform::WindowEntry* find_window_entry(const AppConfig& config, std::string_view label);

} // namespace pebblewick
