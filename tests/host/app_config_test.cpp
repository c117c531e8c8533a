/*
 * Pins down what build_app_config produces for an empty asset table: package and platform
 * identity, the three window entries with every boolean flag, the content security policy built
 * from the server origin and build flavour, the origins that make the build fail, and the command
 * access table. Each test builds a fresh configuration, mostly through release_config, which
 * checks for success before unwrapping. The expected values are written out in full, so any change
 * to the configuration needs a matching edit here.
 */
#include "app/app_config.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pebblewick {
namespace {

// Defaults to an https origin; the success check is recorded before the value is unwrapped.
AppConfig release_config(std::string_view origin = "https://game.example.com") {
    auto config = build_app_config(platform::AssetTable{}, origin, BuildFlavour::release);
    EXPECT_TRUE(config.ok());
    return std::move(config).value();
}

TEST(AppConfig, PackageIdentifierAndSchemes) {
    const auto config = release_config();
    EXPECT_EQ(config.package.product_name, "Pebblewick");
    EXPECT_EQ(config.package.version, "1.0.0");
    EXPECT_EQ(config.package.description, "Pebblewick desktop application");
    EXPECT_EQ(config.package.package_name, "pebblewick");
    EXPECT_TRUE(config.package.authors.empty());
    EXPECT_EQ(config.platform.identifier, "dev.pebblewick.app");
    EXPECT_EQ(config.platform.deep_link_schemes, std::vector<std::string>{"pebblewick"});
}

TEST(AppConfig, WindowEntriesInOrderWithEveryFlag) {
    const auto windows = release_config().platform.windows;
    // ASSERT stops the test here if the count differs, because the indexing below needs three
    // entries.
    ASSERT_EQ(windows.size(), 3U);
    const auto& main_window = windows[0];
    const auto& overlay = windows[1];
    const auto& chat = windows[2];

    EXPECT_EQ((std::vector<std::string>{main_window.label, overlay.label, chat.label}),
              (std::vector<std::string>{"main", "overlay", "chat"}));
    EXPECT_EQ((std::vector<std::string>{main_window.page, overlay.page, chat.page}),
              (std::vector<std::string>{"index.html", "overlay.html", "chat.html"}));
    EXPECT_EQ((std::vector<std::string>{main_window.title, overlay.title, chat.title}),
              (std::vector<std::string>{"Pebblewick", "Pebblewick Overlay", "Pebblewick Chat"}));
    EXPECT_EQ(main_window.inner_size, (platform::LogicalSize{800, 600}));
    EXPECT_EQ(overlay.inner_size, (platform::LogicalSize{800, 600}));
    EXPECT_EQ(chat.inner_size, (platform::LogicalSize{330, 110}));
    EXPECT_EQ(main_window.min_size, (platform::LogicalSize{700, 560}));
    EXPECT_FALSE(overlay.min_size.has_value());
    EXPECT_FALSE(chat.min_size.has_value());

    // Each row names a bool member through a pointer-to-member, so one loop checks the same flag
    // on all three windows; for example, the always_on_top row expects false for main and true for
    // overlay and chat.
    struct Flag {
        const char* name;
        bool platform::WindowEntry::*member;
        bool main_value, overlay_value, chat_value;
    };
    const std::vector<Flag> flags{
        {"create_at_start", &platform::WindowEntry::create_at_start, true, false, false},
        {"visible", &platform::WindowEntry::visible, true, false, false},
        {"decorations", &platform::WindowEntry::decorations, true, false, false},
        {"transparent", &platform::WindowEntry::transparent, false, true, false},
        {"always_on_top", &platform::WindowEntry::always_on_top, false, true, true},
        {"skip_taskbar", &platform::WindowEntry::skip_taskbar, false, true, true},
        {"focus_on_creation", &platform::WindowEntry::focus_on_creation, true, false, false},
        {"focusable", &platform::WindowEntry::focusable, true, false, true},
        {"resizable", &platform::WindowEntry::resizable, true, false, false},
        {"shadow", &platform::WindowEntry::shadow, true, false, true},
        {"drag_and_drop", &platform::WindowEntry::drag_and_drop, true, false, false},
        {"maximizable", &platform::WindowEntry::maximizable, true, true, true},
        {"minimizable", &platform::WindowEntry::minimizable, true, true, true},
        {"closable", &platform::WindowEntry::closable, true, true, true},
        {"center", &platform::WindowEntry::center, false, false, false},
        {"fullscreen", &platform::WindowEntry::fullscreen, false, false, false},
        {"maximized", &platform::WindowEntry::maximized, false, false, false},
        {"always_on_bottom", &platform::WindowEntry::always_on_bottom, false, false, false},
        {"visible_on_all_workspaces", &platform::WindowEntry::visible_on_all_workspaces, false, false, false},
        {"content_protected", &platform::WindowEntry::content_protected, false, false, false},
    };
    for (const auto& flag : flags) {
        // SCOPED_TRACE adds the flag name to any failure reported inside this iteration.
        SCOPED_TRACE(flag.name);
        EXPECT_EQ(main_window.*flag.member, flag.main_value);
        EXPECT_EQ(overlay.*flag.member, flag.overlay_value);
        EXPECT_EQ(chat.*flag.member, flag.chat_value);
    }
}

TEST(AppConfig, FindsEntriesByLabel) {
    const auto config = release_config();
    ASSERT_NE(find_window_entry(config, "overlay"), nullptr);
    EXPECT_EQ(find_window_entry(config, "overlay")->page, "overlay.html");
    EXPECT_EQ(find_window_entry(config, "tray"), nullptr);
}

struct PolicyCase {
    std::string description;
    std::string origin;
    BuildFlavour flavour;
    std::string expected;
};

std::vector<PolicyCase> policy_cases() {
    return {
        {"release_https_server", "https://game.example.com", BuildFlavour::release,
         "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; font-src 'self'; "
         "connect-src 'self' https://game.example.com wss://game.example.com; object-src 'none'; "
         "base-uri 'self'; frame-ancestors 'none'"},
        {"release_loopback_http_server", "http://127.0.0.1:8787", BuildFlavour::release,
         "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; font-src 'self'; "
         "connect-src 'self' http://127.0.0.1:8787 ws://127.0.0.1:8787; object-src 'none'; "
         "base-uri 'self'; frame-ancestors 'none'"},
        {"development_adds_inline_and_the_development_server", "https://game.example.com",
         BuildFlavour::development,
         "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data:; font-src 'self'; "
         "connect-src 'self' ws://localhost:5173 https://game.example.com wss://game.example.com; "
         "object-src 'none'; base-uri 'self'; frame-ancestors 'none'"},
    };
}

class ContentPolicy : public testing::TestWithParam<PolicyCase> {};

TEST_P(ContentPolicy, DirectivesInOrder) {
    const auto config = build_app_config(platform::AssetTable{}, GetParam().origin, GetParam().flavour);
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config.value().platform.content_security_policy, GetParam().expected);
}

// The description field names each instantiated case, so it must be a valid test name made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ContentPolicy, testing::ValuesIn(policy_cases()),
                         [](const auto& row) { return row.param.description; });

class UnusableServerOrigin : public testing::TestWithParam<std::string> {};

TEST_P(UnusableServerOrigin, FailsTheConfiguration) {
    EXPECT_FALSE(build_app_config(platform::AssetTable{}, GetParam(), BuildFlavour::release).ok());
}

// The rejected origins are empty, a non-http scheme, no host, a path, user info, and no scheme at
// all.
INSTANTIATE_TEST_SUITE_P(Table, UnusableServerOrigin,
                         testing::Values("", "ftp://game.example.com", "https://",
                                         "https://game.example.com/v1", "https://user@game.example.com",
                                         "game.example.com"));

TEST(AppConfig, TheBuildsOwnOriginMakesAConfiguration) {
    // The {} origin argument with the default flavour must build, while the empty string under the
    // release flavour fails in the table above.
    EXPECT_TRUE(build_app_config(platform::AssetTable{}, {}).ok());
}

// One row per command, listing the exact window labels allowed to call it.
struct AccessCase {
    std::string command;
    std::vector<std::string> windows;
};

std::vector<AccessCase> access_cases() {
    return {
        {"app_exit", {"main"}},
        {"app_request_exit", {"main"}},
        {"chat_close", {"chat"}},
        {"chat_open", {"main"}},
        {"chat_update", {"chat"}},
        {"credential_read", {"main"}},
        {"credential_write", {"main"}},
        {"focus_read", {"main"}},
        {"focus_set", {"main"}},
        {"invite_publish", {"main"}},
        {"local_available", {"main"}},
        {"local_control", {"main"}},
        {"local_controls", {"main"}},
        {"local_overlay_status", {"overlay"}},
        {"local_set_controls", {"main"}},
        {"local_start", {"main"}},
        {"network_bounds", {"main"}},
        {"network_publish", {"main"}},
        {"network_read", {"overlay"}},
        {"overlay_drag_regions", {"overlay"}},
        {"overlay_place", {"overlay"}},
        {"overlay_reduced_effects", {"overlay"}},
        {"overlay_renderer_failed", {"overlay"}},
        {"plugin:deep-link|get_current", {"main"}},
        {"plugin:event|listen", {"chat", "main", "overlay"}},
        {"plugin:event|unlisten", {"chat", "main", "overlay"}},
        {"plugin:window|close", {"main"}},
        {"preview_reduced_effects", {"main"}},
    };
}

// Both the expected list and the built table must have 28 entries, so a grant added outside the
// list changes the count and fails.
TEST(AppConfig, AccessTableGrantsEachOfThe28CommandsToItsWindowsOnly) {
    const auto config = release_config();
    const auto cases = access_cases();
    ASSERT_EQ(cases.size(), 28U);
    EXPECT_EQ(config.access.entries().size(), 28U);
    for (const auto& access : cases) {
        // Label matching is exact: "Main" with a capital and the empty label are granted nothing.
        for (const std::string label : {"main", "overlay", "chat", "Main", ""}) {
            SCOPED_TRACE(access.command + " from '" + label + "'");
            // The expected grant is whether the label appears in the row's window list.
            const bool granted = std::ranges::find(access.windows, label) != access.windows.end();
            EXPECT_EQ(config.access.allows(access.command, label), granted);
        }
    }
}

TEST(AppConfig, AccessTableGrantsNothingElse) {
    const auto config = release_config();
    // Command names are matched exactly, so a trailing space or upper case fails, as do plugin
    // commands that are not in the table.
    for (const std::string command :
         {"plugin:deep-link|register", "plugin:window|hide", "app_exit ", "APP_EXIT"}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(config.access.allows(command, "main"));
    }
}

} // namespace
} // namespace pebblewick
