#pragma once

#include "tray/tray.hpp"

#include <string>

namespace pebblewick::tray {

// A click on an enabled menu item, on the main thread. Ids that match no item do nothing; every
// failure ends in one line on standard error.
void handle_tray_menu_event(Tray& tray, const std::string& item_id);

} // namespace pebblewick::tray
