#pragma once

#include "focus/focus.hpp"
#include "support/result.hpp"

namespace pebblewick::focus {

// Turns focus mode on or off, on the main thread. Turning it to the value it has does nothing.
// Otherwise play stops, the chat editor closes, the overlay is asked away (on) or back (off),
// the main page hears "focus-changed" and the tray's check mark follows; neither of the last two
// failing undoes the rest. Fails with the check mark's failure, else with the event's.
[[nodiscard]] Result<void> set_focus_mode(Focus& focus, bool on);

} // namespace pebblewick::focus
