#pragma once

#include "records/control_settings.hpp"
#include "support/guarded.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <variant>

namespace pebblewick::controls {

// The state of the toggle hotkey's registration. It leaves `loading` once, when the controls
// file has been read, and never returns to it.
enum class ShortcutStatus : std::uint8_t { loading = 0, registered = 1, unavailable = 2 };

// The bindings of play and the state of the toggle hotkey, shared by every thread.
struct ControlState {
    Guarded<ControlSettings> settings{default_controls()};
    // Guards no data: held for a whole apply of new settings so that two applies never overlap.
    // Taken before `settings`, and never on the main thread, which an apply waits for.
    Guarded<std::monostate> apply_lock;
    // Set with release once the loaded settings are stored, so that a reader that acquires a
    // status other than `loading` also sees them.
    std::atomic<ShortcutStatus> shortcut_status{ShortcutStatus::loading};
};

// A copy of the six action keys in action order, or "CONTROLS_UNAVAILABLE" when `settings` is
// poisoned.
[[nodiscard]] Result<std::array<std::string, action_key_count>> current_controls(ControlState& state);

} // namespace pebblewick::controls
