#pragma once

#include "overlay/overlay.hpp"
#include "support/result.hpp"

#include <string_view>

namespace pebblewick::overlay {

inline constexpr std::string_view effects_changed_event = "overlay-effects-changed";

// Reads the preference once per process and tells the tray and every window. Its callers hold
// `toggle_lock`.
[[nodiscard]] Result<void> load_reduced_effects(Overlay& overlay);
// For the tray's menu handler: runs the toggle on the blocking pool and returns at once.
void spawn_reduced_effects_toggle(Overlay& overlay);
// Flips the preference, writes it, and tells the tray and every window; blocking pool.
void toggle_reduced_effects(Overlay& overlay);

} // namespace pebblewick::overlay
