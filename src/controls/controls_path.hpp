#pragma once

#include "controls/controls.hpp"

namespace pebblewick::controls {

// The controls file inside the program's roaming application-data folder; fails when that
// folder cannot be resolved.
[[nodiscard]] Result<std::filesystem::path> controls_path(const Controls& controls);

} // namespace pebblewick::controls
