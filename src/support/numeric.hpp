#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace pebblewick {

// A plain cast of NaN or of a double outside the target's range is undefined behaviour; this one
// maps NaN to zero and clamps everything else to the target's range (truncating toward zero).
template <std::integral Int> [[nodiscard]] Int saturating_cast(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr auto lowest = std::numeric_limits<Int>::lowest();
    constexpr auto highest = std::numeric_limits<Int>::max();
    // Both bounds are compared as doubles: the highest value of a 64-bit type rounds up to 2^63
    // (or 2^64), which is itself out of range, hence >= rather than >.
    if (value <= static_cast<double>(lowest)) {
        return lowest;
    }
    if (value >= static_cast<double>(highest)) {
        return highest;
    }
    return static_cast<Int>(value);
}

template <std::integral Int> [[nodiscard]] constexpr std::optional<Int> checked_add(Int a, Int b) {
    Int sum{};
    if (__builtin_add_overflow(a, b, &sum)) {
        return std::nullopt;
    }
    return sum;
}

} // namespace pebblewick
