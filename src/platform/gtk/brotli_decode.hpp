/*
 * Declares the Brotli decoder that turns a compressed buffer into its bytes.
 */
#pragma once

#include "support/result.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace pebblewick::gtk {

[[nodiscard]] Result<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> compressed);

} // namespace pebblewick::gtk
