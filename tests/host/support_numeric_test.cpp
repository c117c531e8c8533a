/*
 * Checks saturating_cast from double to int32, uint32 and int64, and checked_add on 32-bit types.
 * The cast checks use one table in which each row gives the expected result for all three target
 * types at once.
 */
#include "support/numeric.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace pebblewick {
namespace {

struct SaturatingCase {
    std::string description;
    double value;
    std::int32_t as_int32;
    std::uint32_t as_uint32;
    std::int64_t as_int64;
};

// The rows cover NaN giving 0, truncation toward zero, exact limits and values just past them. For
// example, -2.9 gives -2 for the signed types but 0 for uint32, and 2^31 fits uint32 and int64 but
// clamps to the int32 maximum.
std::vector<SaturatingCase> saturating_cases() {
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto i32_max = std::numeric_limits<std::int32_t>::max();
    constexpr auto i32_min = std::numeric_limits<std::int32_t>::min();
    constexpr auto u32_max = std::numeric_limits<std::uint32_t>::max();
    constexpr auto i64_max = std::numeric_limits<std::int64_t>::max();
    constexpr auto i64_min = std::numeric_limits<std::int64_t>::min();
    return {
        {"nan_is_zero", std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
        {"truncates_toward_zero", -2.9, -2, 0, -2},
        {"positive_fraction", 2.9, 2, 2, 2},
        {"int32_max_exact", 2147483647.0, i32_max, 2147483647U, 2147483647},
        {"two_pow_31", 2147483648.0, i32_max, 2147483648U, 2147483648},
        {"below_int32_min", -2147483649.0, i32_min, 0, -2147483649},
        {"two_pow_32", 4294967296.0, i32_max, u32_max, 4294967296},
        {"two_pow_63", 9223372036854775808.0, i32_max, u32_max, i64_max},
        {"huge", 1e300, i32_max, u32_max, i64_max},
        {"positive_infinity", inf, i32_max, u32_max, i64_max},
        {"negative_infinity", -inf, i32_min, 0, i64_min},
    };
}

class SaturatingCastTest : public ::testing::TestWithParam<SaturatingCase> {};

TEST_P(SaturatingCastTest, ClampsIntoRange) {
    const auto& c = GetParam();
    EXPECT_EQ(saturating_cast<std::int32_t>(c.value), c.as_int32);
    EXPECT_EQ(saturating_cast<std::uint32_t>(c.value), c.as_uint32);
    EXPECT_EQ(saturating_cast<std::int64_t>(c.value), c.as_int64);
}

// Each row's description becomes the test name, so it must stay a valid gtest name made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Numeric, SaturatingCastTest, ::testing::ValuesIn(saturating_cases()),
                         [](const auto& row) { return row.param.description; });

TEST(CheckedAdd, RefusesOverflowInBothDirections) {
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    // max - 1 plus 1 lands exactly on the maximum and still succeeds. One more, or min minus one,
    // or the uint32 maximum plus one, yields an empty optional.
    EXPECT_EQ(checked_add<std::int32_t>(max - 1, 1), max);
    EXPECT_FALSE(checked_add<std::int32_t>(max, 1).has_value());
    EXPECT_FALSE(checked_add<std::int32_t>(min, -1).has_value());
    EXPECT_FALSE(checked_add<std::uint32_t>(std::numeric_limits<std::uint32_t>::max(), 1U).has_value());
}

} // namespace
} // namespace pebblewick
