#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pebblewick::platform {

// The application's icon: one PNG image per size, smallest first. Every window shows it, and so
// does the tray. The images only refer to bytes that whoever builds the list keeps alive.
using AppIcon = std::vector<std::span<const std::uint8_t>>;

} // namespace pebblewick::platform
