/*
 * Checks a proposed set of action keys and a toggle shortcut. It builds ControlSettings only when
 * every check passes, and otherwise returns the code of the first check that failed.
 */
#include "controls/validate_controls.hpp"

#include "controls/action_keys.hpp"
#include "controls/toggle_shortcut.hpp"

#include <algorithm>

namespace pebblewick::controls {

ValidatedControls validate_controls(std::span<const std::string> keys, std::string_view toggle) {
    if (keys.size() != action_key_count) {
        return error_codes::invalid_controls;
    }
    if (!std::ranges::all_of(keys, [](const std::string& key) { return is_action_key(key); })) {
        return error_codes::invalid_key;
    }
    // Each key is compared only with the keys after it, so n keys take at most n(n-1)/2
    // comparisons. Any repeat is found at its first occurrence.
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        if (std::find(std::next(key), keys.end(), *key) != keys.end()) {
            return error_codes::duplicate_key;
        }
    }
    if (!parse_toggle_shortcut(toggle)) {
        return error_codes::invalid_shortcut;
    }
    ControlSettings settings;
    std::ranges::copy(keys, settings.keys.begin());
    settings.toggle = toggle;
    return settings;
}

} // namespace pebblewick::controls
