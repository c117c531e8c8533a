#pragma once

#include "main/host_modules.hpp"
#include "main/managed_state.hpp"
#include "support/guarded.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Stand-ins for the shared records and module calls whose issues have not landed yet. Each
// record holds its owner's start values; each call does nothing and succeeds. They go away one
// by one as the owning modules replace them.
namespace pebblewick::stand_in {

struct LocalSession {
    std::atomic<bool> overlay_ready{false};
    std::atomic<bool> playing{false};
    std::atomic<bool> capturing{false};
};

struct NetworkState {
    Guarded<std::string> record{R"({"mode":"local","snapshot":null})"};
};

enum class ShortcutStatus : std::uint8_t { loading, registered, unavailable };

struct ControlState {
    Guarded<std::array<std::string, 7>> settings{std::array<std::string, 7>{
        "ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX", "Ctrl+Shift+KeyG"}};
    std::mutex apply_lock;
    std::atomic<ShortcutStatus> status{ShortcutStatus::loading};
};

struct ChatState {
    Guarded<std::optional<std::uint64_t>> previous_foreground;
    std::atomic<bool> requested{false};
    std::atomic<bool> is_open{false};
};

struct DragRegions {
    Guarded<std::vector<std::array<double, 4>>> regions;
    std::atomic<bool> available{false};
};

enum class OverlayState : std::uint8_t { shown = 0, hidden = 1, stopped = 2, exiting = 3 };

struct Control {
    std::atomic<OverlayState> overlay_state{OverlayState::hidden};
};

class Modules final : public HostModules {
  public:
    explicit Modules(ManagedState& state) : m_state(state) {}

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
    void clear_drag_regions(platform::Application& app) override;
    void stop_drag_thread(platform::Application& app) override;
    void mark_overlay_exiting(platform::Application& app) override;
    void close_chat(platform::Application& app) override;
    void stop_local_play(platform::Application& app) override;

  private:
    ManagedState& m_state;
};

} // namespace pebblewick::stand_in
