/*
 * A HostModules used in tests that writes a log entry for each call instead of doing any work.
 * Hooks that can fail go through step, which first asks the shared FakeLog whether that exact
 * entry is set to fail and records the entry only when it is not. Hooks that cannot fail always
 * record. Because it writes to the same log as FakeApplication, tests can check module calls and
 * window calls in one combined order.
 */
#pragma once

#include "app/host_modules.hpp"
#include "platform/fake/fake_log.hpp"

#include <string>

namespace pebblewick::testing {

// Records each module call as "module <call> <window label>" (or "module <call>") in the shared
// log; a call set to fail in the log answers an error named after it.
class RecordingModules final : public HostModules {
  public:
    // The log is held by reference and must outlive this object.
    explicit RecordingModules(fake::FakeLog& log) : m_log(log) {}

    Result<void> add_module_commands(platform::Application&) override { return step("add_module_commands"); }
    Result<void> spawn_drag_thread(platform::Application&) override { return step("spawn_drag_thread"); }
    // The window label is part of the entry, so a failure can be set for one window alone, for
    // example "module install_hotkey_subclass main".
    Result<void> install_hotkey_subclass(platform::Application&, platform::Window& window) override {
        return step("install_hotkey_subclass " + window.label());
    }
    // Hooks that return void cannot be made to fail, and they always record.
    void spawn_controls_load(platform::Application&) override { record("spawn_controls_load"); }
    Result<void> build_tray(platform::Application&) override { return step("build_tray"); }
    void handle_overlay_window_event(platform::Application&, platform::Window& window,
                                     platform::WindowEvent&) override {
        record("overlay_window_event " + window.label());
    }
    void handle_local_window_event(platform::Application&, platform::Window& window,
                                   platform::WindowEvent&) override {
        record("local_window_event " + window.label());
    }
    void handle_chat_window_event(platform::Application&, platform::Window& window,
                                  platform::WindowEvent&) override {
        record("chat_window_event " + window.label());
    }
    void reset_network_state_on_main_load(platform::Application&) override {
        record("reset_network_state_on_main_load");
    }
    void clear_drag_regions(platform::Application&) override { record("clear_drag_regions"); }
    void stop_drag_thread(platform::Application&) override { record("stop_drag_thread"); }
    void mark_overlay_exiting(platform::Application&) override { record("mark_overlay_exiting"); }
    void close_chat(platform::Application&) override { record("close_chat"); }
    void stop_local_play(platform::Application&) override { record("stop_local_play"); }

  private:
    // Every entry gets the "module " prefix, which is also the form that tests pass to fail().
    void record(const std::string& call) { m_log.record("module " + call); }

    // A failing step records nothing, and its error text lacks the prefix: if "module build_tray"
    // is set to fail, the call returns "build_tray failed" and leaves no entry.
    Result<void> step(const std::string& call) {
        if (m_log.should_fail("module " + call)) {
            return error(call + " failed");
        }
        record(call);
        return {};
    }

    fake::FakeLog& m_log;
};

} // namespace pebblewick::testing
