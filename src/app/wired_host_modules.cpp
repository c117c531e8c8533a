/*
 * Implements HostModules through one Parts object that holds every module's state and wires the
 * modules to one another with lambdas over itself. add_module_commands creates Parts from the
 * registered records and the event bridge, and the later setup calls reach into it. build_tray
 * then creates the overlay and registers its Control as a record that shares Parts' lifetime. The
 * event and clean-up hooks check that Parts exists, except the two that work on the runtime's
 * records. The destructor stops and waits for the capture and drag threads.
 */
#include "app/wired_host_modules.hpp"

#include "app/exit_commands.hpp"
#include "app/window_entries.hpp"
#include "chat/chat_commands.hpp"
#include "chat/chat_window_event.hpp"
#include "chat/close_chat.hpp"
#include "controls/controls_commands.hpp"
#include "controls/controls_snapshot.hpp"
#include "controls/load_controls.hpp"
#include "controls/toggle_hotkey.hpp"
#include "controls/toggle_play.hpp"
#include "credential/credential_commands.hpp"
#include "drag/drag_commands.hpp"
#include "drag/drag_hook_thread.hpp"
#include "drag/spawn_hook_thread.hpp"
#include "focus/focus_commands.hpp"
#include "focus/set_focus_mode.hpp"
#include "invite/invite_commands.hpp"
#include "keyboard/key_capture_control.hpp"
#include "keyboard/spawn_capture_thread.hpp"
#include "local_game/local_commands.hpp"
#include "local_game/local_reset.hpp"
#include "local_game/local_window_event.hpp"
#include "local_game/stop_local_play.hpp"
#include "network/network_commands.hpp"
#include "network/network_publish.hpp"
#include "overlay/display_change.hpp"
#include "overlay/overlay_commands.hpp"
#include "overlay/overlay_worker.hpp"
#include "overlay/reduced_effects.hpp"
#include "records/chat_state.hpp"
#include "records/control_queries.hpp"
#include "records/control_state.hpp"
#include "records/drag_regions.hpp"
#include "records/network_record_view.hpp"
#include "tray/build_tray.hpp"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace pebblewick {
namespace {

// This is how long each group of threads is waited for before the stragglers are reported; the
// wait goes on after the report.
constexpr std::chrono::seconds thread_end_patience{2};

// A patience as the log line reads it: "2 s" when it is whole seconds, "0 ms" or "1500 ms" else.
std::string spoken_patience(std::chrono::milliseconds patience) {
    // duration_cast truncates, so the two are equal only for whole seconds. 2000 ms gives "2 s";
    // 1500 ms becomes 1 s, which differs, so it gives "1500 ms". Zero is excluded and reads "0
    // ms".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience);
    if (patience.count() > 0 && seconds == patience) {
        return std::to_string(seconds.count()) + " s";
    }
    return std::to_string(patience.count()) + " ms";
}

// Returns the record it shares with ManagedState. A missing record throws std::logic_error, which
// aborts the construction of Parts.
template <typename Record> std::shared_ptr<Record> registered(const ManagedState& state) {
    auto record = state.find<Record>();
    if (!record) {
        throw std::logic_error("a shared record is used before the setup step registered it");
    }
    return record;
}

} // namespace

// The one place where the modules meet: each receives the records it reads and the operations
// of the others as callables.
struct WiredHostModules::Parts {
    // The initializers follow declaration order, so each one reads only members built above it:
    // services before toggle_hotkey, key_threads before capture, drag_thread before dragging.
    // Lambdas over this may name later members such as local, chat_module, overlay and exit,
    // because they run only after construction.
    Parts(platform::Application& app, HostRuntime& runtime, platform::HostServices host_services,
          const SpawnBlocking& spawn_blocking)
        : services(std::move(host_services)), state(runtime.state),
          session(registered<local_game::LocalSession>(state)),
          network(registered<network::NetworkState>(state)), chat(registered<chat::ChatState>(state)),
          regions(registered<drag::DragRegions>(state)),
          control_state(registered<controls::ControlState>(state)),
          toggle_hotkey{.app = app, .clock = *services.clock, .hotkey = *services.global_hotkey},
          capture{
              .events = *runtime.events,
              .diagnostics = app.diagnostics(),
              .capture = *services.key_capture,
              .session = *session,
              .chat = *chat,
              .network = *network,
              .controls = *control_state,
              .threads = key_threads,
              .spawn_thread = keyboard::spawn_capture_thread,
              .neighbours = {.stop_local_play = [this] { local_game::stop_local_play(local); }},
          },
          controls{
              .app = app,
              .events = *runtime.events,
              .state = *control_state,
              .session = *session,
              .spawn_blocking = spawn_blocking,
              .preference_folder = services.preference_folder,
              .neighbours = {
                  .register_toggle_shortcut =
                      [this](std::string_view toggle) {
                          return controls::register_toggle_shortcut(toggle_hotkey, toggle);
                      },
                  .withdraw_toggle_shortcut = [this] { controls::withdraw_toggle_shortcut(toggle_hotkey); },
                  .emit_controls_changed = [this] { controls::emit_controls_changed(controls); },
                  .stop_local_play = [this] { local_game::stop_local_play(local); },
              },
          },
          local{
              .app = app,
              .events = *runtime.events,
              .session = *session,
              .network = *network,
              .chat = *chat,
              .neighbours = {
                  .focus_mode_on = [this] { return overlay::focus_mode_on(state); },
                  .start_key_capture = [this] { return keyboard::start_key_capture(capture); },
                  .stop_key_capture = [this] { keyboard::stop_key_capture(capture); },
                  .play_began = [this] { keyboard::refresh_key_grabs(capture); },
              },
          },
          relay{
              .app = app,
              .events = *runtime.events,
              .state = *network,
              .neighbours = {
                  .clear_drag_regions = [this] { drag::clear_drag_regions(*regions); },
                  .close_chat = [this] { chat::close_chat(chat_module); },
                  .stop_local_play = [this] { local_game::stop_local_play(local); },
              },
          },
          play_toggle{
              .chat = *chat,
              .session = *session,
              .close_chat = [this] { chat::close_chat(chat_module); },
              .stop_local_play = [this] { local_game::stop_local_play(local); },
              .focus_mode_on = [this] { return overlay::focus_mode_on(state); },
              .network_play_allowed = [this] { return network::network_play_allowed(*network); },
              .start_key_capture = [this] { return local_game::start_local_capture(local); },
          },
          dragging{
              .events = *runtime.events,
              .diagnostics = app.diagnostics(),
              .hook = *services.drag_hook,
              .clock = *services.clock,
              .regions = *regions,
              .session = *session,
              .chat = *chat,
              .state = state,
              .thread = drag_thread,
              .spawn_thread = drag::spawn_hook_thread,
          },
          credential{
              .protection = *services.data_protection,
              .diagnostics = app.diagnostics(),
              .spawn_blocking = spawn_blocking,
              .data_folder = services.local_data_folder,
              .write_lock = {},
          },
          focus{
              .events = *runtime.events,
              .state = state,
              .neighbours = {
                  .stop_local_play = [this] { local_game::stop_local_play(local); },
                  .close_chat = [this] { chat::close_chat(chat_module); },
                  .clear_drag_regions = [this] { drag::clear_drag_regions(*regions); },
                  .spawn_overlay_worker = [this] { overlay::spawn_overlay_worker(*overlay); },
              },
          },
          invite{.state = state},
          tray{
              .platform = {.app = app, .host = *services.tray, .clipboard = *services.clipboard},
              .state = state,
              .neighbours = {
                  .register_control = {},
                  .request_overlay_visibility =
                      [this](bool hide) {
                          // hide true requests hidden, and false requests shown. The lambda
                          // dereferences the optional overlay, which register_control emplaces.
                          overlay::request_overlay_visibility(*overlay, hide ? overlay::Visibility::hidden
                                                                             : overlay::Visibility::shown);
                      },
                  .request_exit = [this] { return request_exit(*exit); },
                  .toggle_play = [this] { return controls::toggle_play(play_toggle); },
                  .set_focus_mode = [this](bool on) { return focus::set_focus_mode(focus, on); },
                  .spawn_reduced_effects_toggle = [this] { overlay::spawn_reduced_effects_toggle(*overlay); },
              },
              .items = {},
          },
          chat_module{
              .app = app,
              .events = *runtime.events,
              .clock = *services.clock,
              .foreground = *services.foreground_windows,
              .state = *chat,
              .network = *network,
              .entry = chat_window_entry(),
              .neighbours = {
                  .focus_mode_on = [this] { return overlay::focus_mode_on(state); },
                  .exiting =
                      [this] {
                          // Chat treats the program as exiting once Control's overlay state is
                          // Exiting; while Control is not registered, it never is.
                          const auto control = state.find<overlay::Control>();
                          return control && control->overlay_state.load() == overlay::OverlayState::exiting;
                      },
                  .stop_local_play = [this] { local_game::stop_local_play(local); },
                  .start_key_capture = [this] { return local_game::start_local_capture(local); },
              },
          } {}

    // Stops the capture and drag threads and waits for them, however long that takes: each ends
    // soon after its stop, and none may outlive what it uses.
    void end_threads(const OnSlowThreads& on_slow_threads) {
        // Both threads are asked to stop before either is waited for, so they wind down together;
        // the waits then use the patience and report through on_slow.
        keyboard::stop_key_capture(capture);
        drag::stop_drag_thread(dragging);
        // Sends the caller's report to the capture's diagnostics sink.
        const auto on_slow = [this, &on_slow_threads](ThreadGate::Stragglers& stragglers) {
            on_slow_threads(capture.diagnostics, stragglers);
        };
        keyboard::close_capture_threads(key_threads, thread_end_patience, on_slow);
        drag::close_drag_thread(drag_thread, thread_end_patience, on_slow);
    }
    ~Parts() = default;
    // Not copyable or movable, because the lambdas and the aliasing Control record hold this
    // object's address.
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    Parts(Parts&&) = delete;
    Parts& operator=(Parts&&) = delete;

    // Built before every member that dereferences one of its services.
    platform::HostServices services;
    ManagedState& state;
    // Shared with ManagedState; the modules below keep references into these records.
    std::shared_ptr<local_game::LocalSession> session;
    std::shared_ptr<network::NetworkState> network;
    std::shared_ptr<chat::ChatState> chat;
    std::shared_ptr<drag::DragRegions> regions;
    std::shared_ptr<controls::ControlState> control_state;
    controls::ToggleHotkey toggle_hotkey;
    // Default-built before capture, which refers to it as its thread state; close_capture_threads
    // waits on it.
    keyboard::KeyboardThreadState key_threads;
    // The keyboard capture of play.
    keyboard::Keyboard capture;
    controls::Controls controls;
    local_game::LocalGame local;
    network::NetworkRelay relay;
    controls::PlayToggle play_toggle;
    // Default-built before dragging, which refers to it; close_drag_thread waits on it.
    drag::DragThreadState drag_thread;
    // The "character-drag" thread's hook.
    drag::DragHookParts dragging;
    credential::CredentialStore credential;
    focus::Focus focus;
    invite::Invite invite;
    tray::Tray tray;
    chat::Chat chat_module;
    // Built by the tray over its items.
    std::optional<overlay::Overlay> overlay;
    // The exit paths; the tray's exit item asks through request_exit on it.
    std::optional<ExitFlow> exit;
};

// Writes one line naming the stragglers and the patience; with 2 s it reads "Thread", the names,
// then "has not ended 2 s after its stop; waiting for it".
void report_slow_threads(platform::Diagnostics& diagnostics, ThreadGate::Stragglers& stragglers) {
    const auto names = stragglers.names();
    // Ended since the patience ran out.
    if (names.empty()) {
        return;
    }
    diagnostics.write_line("Thread " + names + " has not ended " + spoken_patience(stragglers.patience()) +
                           " after its stop; waiting for it");
}

// Only stores its inputs. Nothing is built until add_module_commands, because the records and the
// event bridge do not exist yet.
WiredHostModules::WiredHostModules(HostRuntime& runtime, platform::MakeHostServices make_services,
                                   SpawnBlocking spawn_blocking,
                                   std::optional<platform::WindowEntry> overlay_entry,
                                   OnSlowThreads on_slow_threads)
    : m_runtime(runtime), m_make_services(std::move(make_services)),
      m_spawn_blocking(std::move(spawn_blocking)), m_overlay_entry(std::move(overlay_entry)),
      m_on_slow_threads(std::move(on_slow_threads)) {}

// The threads use the parts, the runtime's event bridge and the application, which all outlive
// this call. They end here rather than with the parts, which live on for as long as anything keeps
// the overlay's Control (a part of them): the runtime's records do, past its event bridge.
WiredHostModules::~WiredHostModules() {
    // Without Parts, add_module_commands was never reached and no threads were started.
    if (m_parts) {
        m_parts->end_threads(m_on_slow_threads);
    }
}

Result<void> WiredHostModules::add_module_commands(platform::Application& app) {
    // Builds Parts now that the records and the event bridge exist; a missing record throws from
    // the constructor of Parts.
    m_parts = std::make_shared<Parts>(app, m_runtime, m_make_services(app), m_spawn_blocking);
    auto& commands = m_runtime.commands;
    // Commands are added in a fixed order. The first failure stops the rest, and the commands
    // added before it stay registered.
    if (auto added = local_game::add_local_commands(commands, m_parts->local); !added.ok()) {
        return added;
    }
    if (auto added = network::add_network_commands(commands, m_parts->relay); !added.ok()) {
        return added;
    }
    if (auto added = controls::add_controls_commands(commands, m_parts->controls); !added.ok()) {
        return added;
    }
    // Built before the exit commands, which keep a reference to it. Its modules are this object,
    // so the exit runs the clean-up steps below.
    m_parts->exit.emplace(ExitFlow{
        .app = app,
        .events = *m_runtime.events,
        .state = m_runtime.state,
        .modules = *this,
        .clock = *m_parts->services.clock,
        .immediate_exit = *m_parts->services.immediate_exit,
        .spawn_blocking = m_spawn_blocking,
    });
    if (auto added = add_exit_commands(commands, *m_parts->exit); !added.ok()) {
        return added;
    }
    if (auto added = credential::add_credential_commands(commands, m_parts->credential); !added.ok()) {
        return added;
    }
    if (auto added = focus::add_focus_commands(commands, m_parts->focus); !added.ok()) {
        return added;
    }
    if (auto added = chat::add_chat_commands(commands, m_parts->chat_module); !added.ok()) {
        return added;
    }
    if (auto added = invite::add_invite_commands(commands, m_parts->invite); !added.ok()) {
        return added;
    }
    // The drag commands work on the runtime's records directly rather than on a part.
    return drag::add_drag_commands(commands, m_runtime.state, app, *m_runtime.events);
}

Result<void> WiredHostModules::spawn_drag_thread(platform::Application&) {
    // Uses Parts, so it must come after a successful add_module_commands, which is the order
    // setup_app calls them in.
    return drag::spawn_drag_thread(m_parts->dragging);
}

Result<void> WiredHostModules::install_hotkey_subclass(platform::Application& app,
                                                       platform::Window& main_window) {
    auto& parts = *m_parts;
    // The watch's callback toggles play and logs through the application's diagnostics. It holds
    // parts and app by reference, so both must outlive the watch.
    return controls::install_hotkey_watch(parts.toggle_hotkey, main_window, [&parts, &app] {
        controls::on_toggle_hotkey(parts.play_toggle, app.diagnostics());
    });
}

void WiredHostModules::spawn_controls_load(platform::Application&) {
    controls::spawn_controls_load(m_parts->controls);
}

Result<void> WiredHostModules::build_tray(platform::Application& app) {
    auto& parts = *m_parts;
    // The tray calls this with its control items. It builds the overlay from its platform
    // services, neighbours and settings, then registers Control through an aliasing pointer of
    // m_parts, so ManagedState keeps all of Parts alive while the record stays.
    parts.tray.neighbours.register_control = [this, &parts, &app](const overlay::ControlItems& items) {
        parts.overlay.emplace(
            overlay::OverlayPlatform{
                .app = app,
                .events = *m_runtime.events,
                .clock = *parts.services.clock,
                .spawn_blocking = m_spawn_blocking,
                .surface = *parts.services.overlay_surface,
                .watch = *parts.services.desktop_watch,
                .immediate_exit = *parts.services.immediate_exit,
            },
            overlay::OverlayNeighbours{
                .clear_drag_regions = [&parts] { drag::clear_drag_regions(*parts.regions); },
                .close_chat = [&parts] { chat::close_chat(parts.chat_module); },
                .stop_local_play = [&parts] { local_game::stop_local_play(parts.local); },
                .refresh_local_mode = [&parts] { local_game::refresh_local_mode(parts.local); },
            },
            overlay::OverlaySettings{
                .entry = m_overlay_entry,
                .preference_folder = parts.services.preference_folder,
            },
            items);
        // The record shares the overlay's lifetime: Control is a part of it.
        static_cast<void>(
            m_runtime.state.manage(std::shared_ptr<overlay::Control>(m_parts, &parts.overlay->control)));
    };
    // When the tray build fails, the overlay commands are not added.
    if (auto built = tray::build_tray(parts.tray); !built.ok()) {
        return built;
    }
    // Dereferences the overlay, so register_control must have run during the tray's build.
    return overlay::add_overlay_commands(m_runtime.commands, *parts.overlay);
}

void WiredHostModules::handle_overlay_window_event(platform::Application&, platform::Window& window,
                                                   platform::WindowEvent& event) {
    // Window events can arrive before Parts or the overlay exists, so both are checked.
    if (m_parts && m_parts->overlay) {
        overlay::handle_overlay_window_event(*m_parts->overlay, window, event);
    }
}

void WiredHostModules::handle_local_window_event(platform::Application&, platform::Window& window,
                                                 platform::WindowEvent& event) {
    // Before add_module_commands there is no local game to pass the event to.
    if (m_parts) {
        local_game::handle_local_window_event(m_parts->local, window, event);
    }
}

void WiredHostModules::handle_chat_window_event(platform::Application&, platform::Window& window,
                                                platform::WindowEvent& event) {
    if (m_parts) {
        chat::handle_chat_window_event(m_parts->chat_module, window, event);
    }
}

void WiredHostModules::reset_network_state_on_main_load(platform::Application&) {
    if (m_parts) {
        network::reset_network_state_on_main_load(m_parts->relay);
    }
}

void WiredHostModules::clear_drag_regions(platform::Application&) {
    // Works on the runtime's records rather than on Parts, so it also runs before Parts exists.
    drag::clear_drag_regions(m_runtime.state);
}

void WiredHostModules::stop_drag_thread(platform::Application&) {
    // Like the other clean-up steps here, it does nothing without Parts, so the exit paths may run
    // at any point of the start.
    if (m_parts) {
        drag::stop_drag_thread(m_parts->dragging);
    }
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
        chat::close_chat(m_parts->chat_module);
    }
}

void WiredHostModules::stop_local_play(platform::Application&) {
    if (m_parts) {
        local_game::stop_local_play(m_parts->local);
    }
}

overlay::Overlay* WiredHostModules::overlay() {
    // Null until both Parts and the overlay exist.
    return m_parts && m_parts->overlay ? &*m_parts->overlay : nullptr;
}

} // namespace pebblewick
