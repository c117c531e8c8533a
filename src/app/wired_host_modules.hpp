#pragma once

#include "app/host_modules.hpp"
#include "app/host_runtime.hpp"
#include "overlay/overlay.hpp"
#include "platform/diagnostics.hpp"
#include "platform/host_services.hpp"
#include "support/thread_gate.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace pebblewick {

// What the modules do about capture or drag threads still at work on their parts 2 s after their
// stop. They wait on for them afterwards however long it takes, since nothing a thread uses may go
// before it is done: the program only reports them; a test may end instead of hanging.
using OnSlowThreads =
    std::function<void(platform::Diagnostics& diagnostics, ThreadGate::Stragglers& stragglers)>;

// The program's: one line on standard error naming the threads and how long the close waited.
void report_slow_threads(platform::Diagnostics& diagnostics, ThreadGate::Stragglers& stragglers);

// The host modules built so far, joined to each other and to the shared records; the modules not
// built yet answer through their stand-ins. Lives for the whole process, as the runtime does.
class WiredHostModules final : public HostModules {
  public:
    // `overlay_entry` is the configuration's entry of the overlay window.
    WiredHostModules(HostRuntime& runtime, platform::MakeHostServices make_services,
                     SpawnBlocking spawn_blocking, std::optional<platform::WindowEntry> overlay_entry,
                     OnSlowThreads on_slow_threads);
    WiredHostModules(const WiredHostModules&) = delete;
    WiredHostModules& operator=(const WiredHostModules&) = delete;
    // Ends the capture and drag threads and waits for them; the runtime outlives the modules.
    ~WiredHostModules() override;

    [[nodiscard]] Result<void> add_module_commands(platform::Application& app) override;
    [[nodiscard]] Result<void> spawn_drag_thread(platform::Application& app) override;
    [[nodiscard]] Result<void> install_hotkey_subclass(platform::Application& app,
                                                       platform::Window& main_window) override;
    void spawn_controls_load(platform::Application& app) override;
    [[nodiscard]] Result<void> build_tray(platform::Application& app) override;
    void handle_overlay_window_event(platform::Application& app, platform::Window& window,
                                     platform::WindowEvent& event) override;
    void handle_local_window_event(platform::Application& app, platform::Window& window,
                                   platform::WindowEvent& event) override;
    void handle_chat_window_event(platform::Application& app, platform::Window& window,
                                  platform::WindowEvent& event) override;
    void reset_network_state_on_main_load(platform::Application& app) override;
    void clear_drag_regions(platform::Application& app) override;
    void stop_drag_thread(platform::Application& app) override;
    void mark_overlay_exiting(platform::Application& app) override;
    void close_chat(platform::Application& app) override;
    void stop_local_play(platform::Application& app) override;

    // The overlay once the tray has built it, else null; for tests.
    [[nodiscard]] overlay::Overlay* overlay();

  private:
    struct Parts;

    HostRuntime& m_runtime;
    platform::MakeHostServices m_make_services;
    SpawnBlocking m_spawn_blocking;
    std::optional<platform::WindowEntry> m_overlay_entry;
    OnSlowThreads m_on_slow_threads;
    // Built in the setup step on the main thread, before any other thread can reach them; a
    // window event or a termination that comes earlier finds nothing to act on.
    std::shared_ptr<Parts> m_parts;
};

} // namespace pebblewick
