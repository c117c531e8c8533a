#include "chat/chat_placement.hpp"

#include "support/numeric.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace pebblewick::chat {
namespace {

constexpr double chat_width = 330;
constexpr double chat_height = 110;
constexpr double lift_above_point = 170;

// The offset along one side of the monitor; 0 when the monitor is smaller than the window.
[[nodiscard]] double offset(double fraction, double extent, double wanted_from_point, double window_extent) {
    return std::min(std::max(extent - window_extent, 0.0),
                    std::max(fraction * extent - wanted_from_point, 0.0));
}

// The monitor reports unsigned extents: a negative one from a confused desktop counts as 0.
[[nodiscard]] double extent_of(int pixels) {
    return static_cast<double>(static_cast<std::uint32_t>(std::max(pixels, 0)));
}

} // namespace

platform::PhysicalPosition chat_window_position(const platform::MonitorInfo& monitor, double x, double y) {
    const double scale = monitor.scale_factor;
    const double px = offset(x, extent_of(monitor.size.width), chat_width / 2 * scale, chat_width * scale);
    const double py =
        offset(y, extent_of(monitor.size.height), lift_above_point * scale, chat_height * scale);
    const auto left = checked_add(monitor.position.x, saturating_cast<int>(px));
    const auto top = checked_add(monitor.position.y, saturating_cast<int>(py));
    return {.x = left.value_or(std::numeric_limits<int>::max()),
            .y = top.value_or(std::numeric_limits<int>::max())};
}

} // namespace pebblewick::chat
