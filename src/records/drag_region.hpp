#pragma once

#include <cstddef>
#include <string>

namespace pebblewick::drag {

inline constexpr std::size_t max_drag_regions = 6;
inline constexpr std::size_t max_region_id_bytes = 128;
// Neither side of a region may exceed this many CSS pixels: a character is never drawn larger.
inline constexpr double max_region_side = 256.0;

// A rectangle in which a left press starts a drag, in screen pixels, with the overlay's scale
// factor at the time it was stored (the hook turns cursor offsets back into CSS pixels with it).
struct DragRegion {
    std::string id;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double scale = 1;

    friend bool operator==(const DragRegion&, const DragRegion&) = default;
};

} // namespace pebblewick::drag
