/*
 * Builds DragPorts whose functions look up overlay::Control, LocalSession and NetworkState in the
 * shared records on every call. They capture `state` by reference, so the records may register
 * after the ports are built, but `state` must outlive them.
 */
#include "drag/managed_drag_ports.hpp"

#include "local_game/local_session.hpp"
#include "network/network_state.hpp"
#include "overlay/control.hpp"

namespace pebblewick::drag {

DragPorts managed_drag_ports(ManagedState& state, WindowGeometry& geometry, platform::EventSink& events) {
    return DragPorts{
        .state = state,
        .geometry = geometry,
        .events = events,
        .overlay_shown =
            [&state] {
                // A missing record reads as false, and so does an unregistered LocalSession below.
                const auto control = state.find<overlay::Control>();
                return control && control->overlay_state.load() == overlay::OverlayState::shown;
            },
        .local_play_active =
            [&state] {
                const auto session = state.find<local_game::LocalSession>();
                return session && (session->playing.load() || session->capturing.load());
            },
        .focus_mode =
            [&state] {
                const auto control = state.find<overlay::Control>();
                return control && control->focus_mode.load();
            },
        .network_state_text = [&state]() -> Result<std::string> {
            const auto network = state.find<network::NetworkState>();
            if (!network) {
                return error("network state is not registered");
            }
            // The text is copied out while its lock is held; a poisoned lock returns its error.
            auto text = network->text.lock();
            if (!text.ok()) {
                return text.error();
            }
            return *text.value();
        },
    };
}

} // namespace pebblewick::drag
