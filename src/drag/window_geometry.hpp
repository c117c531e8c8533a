#pragma once

#include "platform/window.hpp"
#include "support/result.hpp"

#include <string_view>

namespace pebblewick::drag {

// The calling window's geometry as the desktop reports it: what turns the page's CSS pixels into
// screen pixels. Main thread only.
class WindowGeometry {
  public:
    virtual ~WindowGeometry() = default;

    // Physical pixels per CSS pixel.
    [[nodiscard]] virtual Result<double> scale_factor(std::string_view label) = 0;
    // The window's top-left corner on the screen, physical pixels.
    [[nodiscard]] virtual Result<platform::PhysicalPosition> outer_position(std::string_view label) = 0;
    // The size of the window's content, physical pixels.
    [[nodiscard]] virtual Result<platform::PhysicalSize> inner_size(std::string_view label) = 0;
};

} // namespace pebblewick::drag
