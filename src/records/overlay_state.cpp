/*
 * Changes the overlay's wanted state by compare-and-swap, so no writer here ever replaces Exiting.
 */
#include "records/overlay_state.hpp"

namespace pebblewick::overlay {

bool change_overlay_state(std::atomic<OverlayState>& state, OverlayState wanted) {
    auto current = state.load();
    // A failed weak exchange reloads current, so Exiting is checked again before each retry,
    // spurious failures included.
    while (current != OverlayState::exiting) {
        if (state.compare_exchange_weak(current, wanted)) {
            return true;
        }
    }
    return false;
}

bool change_overlay_state_from(std::atomic<OverlayState>& state, OverlayState from, OverlayState wanted) {
    return from != OverlayState::exiting && state.compare_exchange_strong(from, wanted);
}

} // namespace pebblewick::overlay
