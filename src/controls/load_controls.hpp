#pragma once

#include "controls/controls.hpp"

namespace pebblewick::controls {

// Starts `load_controls` on the blocking pool and returns at once. Called once, after ControlState
// is registered.
void spawn_controls_load(Controls& controls);

// Reads the controls file, registers the chosen toggle, stores the chosen settings, sets the
// shortcut status and tells the main page. Blocks; reports only to standard error.
void load_controls(Controls& controls);

} // namespace pebblewick::controls
