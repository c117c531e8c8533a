#pragma once

#include <string>
#include <string_view>

namespace pebblewick::gtk {

// What a key is to play, from its XKB key name (the name of its position, "AC01" for the key
// right of Caps Lock, whatever the layout prints on it).
struct KeyPosition {
    // The web platform's code ("KeyA"), empty when play cannot bind the key.
    std::string web_code;
    bool escape = false;
    bool slash = false;
    bool modifier = false;
    bool shift = false;
};

[[nodiscard]] KeyPosition key_position(std::string_view xkb_name);

} // namespace pebblewick::gtk
