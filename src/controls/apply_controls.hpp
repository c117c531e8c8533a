#pragma once

#include "bridge/command_result.hpp"
#include "controls/controls.hpp"

namespace pebblewick::controls {

// Makes validated settings the program's: registers a changed or unregistered toggle, saves the
// file, stores the settings and tells the main page. Holds `apply_lock` throughout, so applies
// never overlap; blocks on the main thread's answer and on the disk, so it runs on the blocking
// pool. The first failure wins and puts the hotkey and its status back as they were:
// "CONTROLS_UNAVAILABLE", "CONTROLS_LOADING", "PLAYING", a registration code, "SAVE_FAILED".
[[nodiscard]] CommandResult apply_controls(Controls& controls, const ControlSettings& wanted);

} // namespace pebblewick::controls
