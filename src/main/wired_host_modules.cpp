#include "main/wired_host_modules.hpp"

#include "drag/drag_commands.hpp"
#include "drag/drag_regions.hpp"
#include "drag/managed_drag_ports.hpp"
#include "local_game/control_overlay_view.hpp"
#include "local_game/local_commands.hpp"
#include "local_game/local_reset.hpp"
#include "local_game/local_window_event.hpp"
#include "local_game/stand_ins.hpp"
#include "local_game/stop_local_play.hpp"
#include "main/drag_regions_clearing.hpp"
#include "main/module_stand_ins.hpp"
#include "network/network_relay.hpp"
#include "overlay/build_tray.hpp"
#include "overlay/display_change.hpp"
#include "overlay/kept_menu_items.hpp"
#include "overlay/overlay_status.hpp"

#include <optional>
#include <stdexcept>

namespace pebblewick {
namespace {

// Throws std::logic_error when the record is absent, so wiring before registration fails loudly
// instead of holding a null pointer.
template <typename Record> std::shared_ptr<Record> registered(const ManagedState& state) {
    auto record = state.find<Record>();
    if (!record) {
        throw std::logic_error("a shared record is used before the setup step registered it");
    }
    return record;
}

} // namespace

struct WiredHostModules::Parts {
    // Members are initialised in declaration order, and this list relies on it: services, session
    // and network come first because capture, local, relay and drag_ports bind to them.
    // overlay_view, chat and capture are declared before local, which takes references to them.
    // events and drag_ports dereference runtime.events, which must already be set.
    Parts(platform::Application& app, HostRuntime& runtime, HostServices host_services)
        : services(std::move(host_services)), session(registered<local_game::LocalSession>(runtime.state)),
          network(registered<network::NetworkState>(runtime.state)), events(*runtime.events),
          capture(*session), local{*session,     *network, events,  *services.window_queries,
                                   overlay_view, chat,     capture, app.diagnostics()},
          drag_regions(runtime.state), relay{*network, local, drag_regions},
          drag_ports(drag::managed_drag_ports(runtime.state, *services.window_geometry, *runtime.events)) {}

    HostServices services;
    std::shared_ptr<local_game::LocalSession> session;
    std::shared_ptr<network::NetworkState> network;
    local_game::SinkEventOut events;
    local_game::ControlOverlayView overlay_view;
    local_game::ClosedChatStandIn chat;
    local_game::KeyCaptureStandIn capture;
    local_game::LocalGame local;
    DragRegionsClearing drag_regions;
    network::NetworkRelay relay;
    drag::DragPorts drag_ports;
    // The tray is not built yet: its two overlay items keep what the overlay sets.
    overlay::KeptCheckMark reduce_effects_item{true};
    overlay::KeptMenuText status_item{std::string(overlay::status::preparing)};
    // Stays empty until build_tray emplaces it, which is why the handlers and overlay() test it.
    std::optional<overlay::Overlay> overlay;
};

WiredHostModules::WiredHostModules(HostRuntime& runtime, MakeHostServices make_services,
                                   overlay::SpawnBlocking spawn_blocking,
                                   std::optional<platform::WindowEntry> overlay_entry)
    : m_runtime(runtime), m_make_services(std::move(make_services)),
      m_spawn_blocking(std::move(spawn_blocking)), m_overlay_entry(std::move(overlay_entry)) {}

WiredHostModules::~WiredHostModules() = default;

Result<void> WiredHostModules::add_module_commands(platform::Application& app) {
    // Each call builds a fresh Parts from newly made services, replacing any earlier bundle.
    m_parts = std::make_shared<Parts>(app, m_runtime, m_make_services(app));
    auto& commands = m_runtime.commands;
    // Commands are added in the order local, network, drag; the first failure is returned and the
    // later groups are not added.
    if (auto added = local_game::add_local_commands(commands, m_parts->local); !added.ok()) {
        return added;
    }
    if (auto added = network::add_network_commands(commands, m_parts->relay, app); !added.ok()) {
        return added;
    }
    return drag::add_drag_commands(commands, m_parts->drag_ports);
}

Result<void> WiredHostModules::spawn_drag_thread(platform::Application&) {
    return stand_in::spawn_drag_thread();
}

Result<void> WiredHostModules::install_hotkey_subclass(platform::Application&,
                                                       platform::Window& main_window) {
    return stand_in::install_hotkey_subclass(main_window);
}

void WiredHostModules::spawn_controls_load(platform::Application&) {
    stand_in::spawn_controls_load();
}

Result<void> WiredHostModules::build_tray(platform::Application& app) {
    // m_parts is dereferenced without a check, so add_module_commands must have run first.
    auto& parts = *m_parts;
    auto& state = m_runtime.state;
    auto& local = parts.local;
    // The neighbour lambdas capture state, parts and local by reference; parts and local live in
    // the same bundle that owns the overlay, so they last as long as it does.
    parts.overlay.emplace(
        overlay::OverlayPlatform{
            .app = app,
            .clock = *parts.services.clock,
            .spawn_blocking = m_spawn_blocking,
            .surface = *parts.services.overlay_surface,
            .watch = *parts.services.desktop_watch,
            .immediate_exit = *parts.services.immediate_exit,
        },
        overlay::OverlayNeighbours{
            .clear_drag_regions = [&state] { drag::clear_drag_regions(state); },
            .close_chat = [&parts] { parts.chat.close_chat(); },
            .stop_local_play = [&local] { local_game::stop_local_play(local); },
            .refresh_local_mode = [&local] { local_game::refresh_local_mode(local); },
        },
        overlay::OverlaySettings{
            .entry = m_overlay_entry,
            .preference_folder = parts.services.preference_folder,
        },
        parts.reduce_effects_item, parts.status_item);
    auto& built = *parts.overlay;
    // The record shares the overlay's lifetime: Control is a part of it.
    static_cast<void>(state.manage(std::shared_ptr<overlay::Control>(m_parts, &built.control)));
    // overlay_view was built empty with Parts and learns of Control only here, once the overlay
    // exists.
    parts.overlay_view.manage(built.control);
    return overlay::build_tray(built, m_runtime.commands);
}

void WiredHostModules::handle_overlay_window_event(platform::Application&, platform::Window& window,
                                                   platform::WindowEvent& event) {
    if (m_parts && m_parts->overlay) {
        overlay::handle_overlay_window_event(*m_parts->overlay, window, event);
    }
}

void WiredHostModules::handle_local_window_event(platform::Application&, platform::Window& window,
                                                 platform::WindowEvent& event) {
    if (m_parts) {
        local_game::handle_local_window_event(m_parts->local, window, event);
    }
}

void WiredHostModules::handle_chat_window_event(platform::Application&, platform::Window& window,
                                                platform::WindowEvent& event) {
    stand_in::handle_chat_window_event(window, event);
}

void WiredHostModules::reset_network_state_on_main_load(platform::Application&) {
    if (m_parts) {
        network::reset_network_state_on_main_load(m_parts->relay);
    }
}

void WiredHostModules::clear_drag_regions(platform::Application&) {
    // Works through the shared state rather than Parts, so no m_parts check is needed.
    drag::clear_drag_regions(m_runtime.state);
}

void WiredHostModules::stop_drag_thread(platform::Application&) {
    stand_in::stop_drag_thread();
}

void WiredHostModules::mark_overlay_exiting(platform::Application&) {
    // The exit paths are the only writers that bypass the compare-and-swap: Exiting is terminal
    // and wins over whatever was wanted.
    if (const auto control = m_runtime.state.find<overlay::Control>()) {
        control->overlay_state.store(overlay::OverlayState::exiting);
    }
}

void WiredHostModules::close_chat(platform::Application&) {
    if (m_parts) {
        m_parts->chat.close_chat();
    }
}

void WiredHostModules::stop_local_play(platform::Application&) {
    if (m_parts) {
        local_game::stop_local_play(m_parts->local);
    }
}

overlay::Overlay* WiredHostModules::overlay() {
    // Null until build_tray has emplaced the overlay.
    return m_parts && m_parts->overlay ? &*m_parts->overlay : nullptr;
}

} // namespace pebblewick
