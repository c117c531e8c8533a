#pragma once

#include "controls/controls.hpp"

namespace pebblewick::controls {

// Writes `settings` as the controls file, creating its folder chain; the old file is replaced
// whole, never left half-written.
[[nodiscard]] Result<void> save_controls(const Controls& controls, const ControlSettings& settings);

} // namespace pebblewick::controls
