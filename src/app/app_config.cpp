/*
 * Builds the fixed application configuration: package metadata, platform settings and the default
 * access table. The platform settings hold the identifier, the window entries, a content security
 * policy derived from the server origin and flavour, the deep-link scheme, the assets and the
 * paint wait. The two-argument form takes the origin and flavour from build-time macros and then
 * sets the icon. The three-argument form takes them as arguments and leaves the icon empty.
 * find_window_entry looks up a window of the built configuration by its label.
 */
#include "app/app_config.hpp"

#include "app/window_entries.hpp"

#include <algorithm>
#include <utility>

namespace pebblewick {

Result<AppConfig> build_app_config(platform::AssetTable assets, platform::AppIcon icon) {
    auto config =
        build_app_config(std::move(assets), PEBBLEWICK_SERVER_ORIGIN,
                         PEBBLEWICK_DEVELOPMENT ? BuildFlavour::development : BuildFlavour::release);
    // On failure the error is returned as is, so the icon is only attached to a configuration that
    // was built.
    if (!config.ok()) {
        return config;
    }
    auto built = std::move(config).value();
    built.platform.icon = std::move(icon);
    return built;
}

Result<AppConfig> build_app_config(platform::AssetTable assets, std::string_view server_origin,
                                   BuildFlavour flavour) {
    auto policy = content_security_policy(server_origin, flavour);
    // A policy that cannot be built for this origin and flavour stops the whole configuration with
    // its error.
    if (!policy.ok()) {
        return policy.error();
    }
    return AppConfig{
        .package =
            {
                .product_name = "Pebblewick",
                .version = "1.0.0",
                .description = "Pebblewick desktop application",
                .package_name = "pebblewick",
                .authors = {},
            },
        .platform =
            {
                .identifier = std::string(app_identifier),
                .windows = window_entries(),
                .content_security_policy = std::move(policy).value(),
                .deep_link_schemes = {"pebblewick"},
                .assets = std::move(assets),
                .icon = {},
                // The main window's page goes first: the overlay's shares its web process.
                .first_page_paint_wait = main_page_paint_wait,
            },
        .access = default_access_table(),
    };
}

const platform::WindowEntry* find_window_entry(const AppConfig& config, std::string_view label) {
    // The returned pointer points into `config`, so it stays valid only while that configuration
    // lives and its windows are not changed.
    const auto& windows = config.platform.windows;
    // Finds the first entry whose label equals `label`, by projecting each entry onto its label.
    const auto found = std::ranges::find(windows, label, &platform::WindowEntry::label);
    return found == windows.end() ? nullptr : &*found;
}

} // namespace pebblewick
