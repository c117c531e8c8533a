#pragma once

#include "platform/application.hpp"
#include "platform/window.hpp"
#include "support/result.hpp"

namespace pebblewick {

// The calls the setup step, the window-event handler and the exit paths make into the other
// host modules (drag, controls, tray and overlay, local game, network, chat).
class HostModules {
  public:
    virtual ~HostModules() = default;

    // Joins the modules to the shared records the setup step has just registered and adds their
    // commands. Fails only when a command name is taken twice.
    [[nodiscard]] virtual Result<void> add_module_commands(platform::Application& app) = 0;
    [[nodiscard]] virtual Result<void> spawn_drag_thread(platform::Application& app) = 0;
    [[nodiscard]] virtual Result<void> install_hotkey_subclass(platform::Application& app,
                                                               platform::Window& main_window) = 0;
    virtual void spawn_controls_load(platform::Application& app) = 0;
    // Registers Control and ends with the first request to show the overlay.
    [[nodiscard]] virtual Result<void> build_tray(platform::Application& app) = 0;

    virtual void handle_overlay_window_event(platform::Application& app, platform::Window& window,
                                             platform::WindowEvent& event) = 0;
    virtual void handle_local_window_event(platform::Application& app, platform::Window& window,
                                           platform::WindowEvent& event) = 0;
    virtual void handle_chat_window_event(platform::Application& app, platform::Window& window,
                                          platform::WindowEvent& event) = 0;
    // The main page started loading anew, without the room its predecessor was in.
    virtual void reset_network_state_on_main_load(platform::Application& app) = 0;

    // The clean-up steps; each reports its own failures and is safe to repeat.
    virtual void clear_drag_regions(platform::Application& app) = 0;
    virtual void stop_drag_thread(platform::Application& app) = 0;
    // Sets Control's overlay state to Exiting when Control is registered.
    virtual void mark_overlay_exiting(platform::Application& app) = 0;
    virtual void close_chat(platform::Application& app) = 0;
    virtual void stop_local_play(platform::Application& app) = 0;
};

} // namespace pebblewick
