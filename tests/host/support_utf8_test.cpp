/*
 * Checks is_valid_utf8, scalar_count and utf16_unit_count against one table, where an empty count
 * marks text that must be rejected. Validity is expected exactly when a scalar count is given. The
 * UTF-16 count is also empty in every rejected row.
 */
#include "support/utf8.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace pebblewick {
namespace {

struct Utf8Case {
    std::string description;
    std::string text;
    std::optional<std::size_t> scalars;
    std::optional<std::size_t> utf16_units;
};

std::vector<Utf8Case> cases() {
    // A four-byte sequence counts once as a scalar but twice in UTF-16. So "a" followed by one
    // gives 2 scalars and 3 units, and the highest scalar gives 1 and 2. The rejected rows cover
    // stray continuation bytes, overlong forms, encoded surrogates, values above the top scalar,
    // truncation and an impossible lead byte.
    return {
        {"empty", "", 0, 0},
        {"ascii", "Esc", 3, 3},
        {"korean", "\xEC\x95\x88\xEB\x85\x95", 2, 2},
        {"emoji_is_two_utf16_units", "a\xF0\x9F\x98\x80", 2, 3},
        {"highest_scalar", "\xF4\x8F\xBF\xBF", 1, 2},
        {"lone_continuation", "\x80", std::nullopt, std::nullopt},
        {"overlong_slash", "\xC0\xAF", std::nullopt, std::nullopt},
        {"overlong_three_bytes", "\xE0\x80\xAF", std::nullopt, std::nullopt},
        {"encoded_surrogate", "\xED\xA0\x80", std::nullopt, std::nullopt},
        {"above_u10ffff", "\xF4\x90\x80\x80", std::nullopt, std::nullopt},
        {"truncated_sequence", "ab\xEC\x95", std::nullopt, std::nullopt},
        {"invalid_lead_byte", "\xFF", std::nullopt, std::nullopt},
    };
}

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, ValidatesAndCounts) {
    const auto& c = GetParam();
    EXPECT_EQ(is_valid_utf8(c.text), c.scalars.has_value());
    EXPECT_EQ(scalar_count(c.text), c.scalars);
    EXPECT_EQ(utf16_unit_count(c.text), c.utf16_units);
}

INSTANTIATE_TEST_SUITE_P(Support, Utf8Test, ::testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.description; });

} // namespace
} // namespace pebblewick
