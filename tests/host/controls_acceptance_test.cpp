// The page checks bindings before it saves them; this table is shared with the page's tests so
// both sides keep refusing the same sets.
#include "controls/toggle_shortcut.hpp"
#include "controls/validate_controls.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace pebblewick::controls {
namespace {

nlohmann::json acceptance_table() {
    std::ifstream file(PEBBLEWICK_CONTROLS_ACCEPTANCE);
    return nlohmann::json::parse(file);
}

TEST(ControlsAcceptance, KeySetsGetTheSharedCode) {
    const auto rows = acceptance_table().at("bindings");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at("name").get<std::string>());
        const auto keys = row.at("keys").get<std::vector<std::string>>();
        const auto validated = validate_controls(keys, row.at("toggle").get<std::string>());
        if (row.at("hostCode").is_null()) {
            EXPECT_TRUE(std::holds_alternative<ControlSettings>(validated));
        } else {
            const auto* code = std::get_if<ErrorCode>(&validated);
            ASSERT_NE(code, nullptr);
            EXPECT_EQ(code->text(), row.at("hostCode").get<std::string>());
        }
        // Both sides refuse the same sets, even when they name different first problems.
        EXPECT_EQ(row.at("hostCode").is_null(), row.at("pageMessage").is_null());
    }
}

TEST(ControlsAcceptance, ShortcutsParseAsShared) {
    const auto rows = acceptance_table().at("shortcuts");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        const auto text = row.at("text").get<std::string>();
        EXPECT_EQ(parse_toggle_shortcut(text).has_value(), row.at("accepted").get<bool>()) << text;
    }
}

} // namespace
} // namespace pebblewick::controls
