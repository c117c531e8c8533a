#pragma once

#include <atomic>
#include <cstdint>

namespace pebblewick::overlay {

// The wanted visibility of the overlay, one byte. Exiting is terminal.
enum class OverlayState : std::uint8_t { shown = 0, hidden = 1, stopped = 2, exiting = 3 };

// For every writer but the exit paths (which store Exiting directly). A read followed by a store
// could overwrite an Exiting written in between by another thread and bring the overlay back
// during the exit, so the change is one compare-and-swap that never replaces Exiting.
// Returns false, changing nothing, when the state is Exiting.
[[nodiscard]] bool change_overlay_state(std::atomic<OverlayState>& state, OverlayState wanted);

// Replaces exactly `from`; false when the state was anything else.
[[nodiscard]] bool change_overlay_state_from(std::atomic<OverlayState>& state, OverlayState from,
                                             OverlayState wanted);

} // namespace pebblewick::overlay
