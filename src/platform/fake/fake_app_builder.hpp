#pragma once

#include "platform/app_builder.hpp"
#include "platform/fake/fake_application.hpp"
#include "platform/fake/fake_diagnostics.hpp"
#include "platform/fake/fake_log.hpp"

#include <memory>
#include <optional>

namespace pebblewick::fake {

// Records each registration ("register <facility>"), "build" and "run"; "build" fails when set
// to fail. run() builds the create-at-start windows, runs the setup hook and returns the exit
// code the hooks asked for (0 when none did).
class FakeAppBuilder final : public platform::AppBuilder {
  public:
    explicit FakeAppBuilder(FakeLog& log) : m_log(log), m_diagnostics(log) {}

    void register_single_instance(platform::SecondInstanceCallback callback) override;
    void register_deep_links() override;
    void register_command_handler(platform::CommandHandler handler) override;
    void register_setup(platform::SetupHook hook) override;
    void register_window_events(platform::WindowEventHandler handler) override;
    void register_termination(platform::TerminationHandler handler) override;
    [[nodiscard]] Result<platform::InstanceRole> build(platform::AppSettings settings) override;
    [[nodiscard]] int run() override;
    platform::Diagnostics& diagnostics() override { return m_diagnostics; }

    // The next build finds a running first instance.
    void find_running_instance() { m_role = platform::InstanceRole::second_start; }
    [[nodiscard]] const std::optional<platform::AppSettings>& settings() const { return m_settings; }
    // The application of a primary build, for driving the registered hooks.
    [[nodiscard]] FakeApplication* application() { return m_app.get(); }
    void start_again(const std::vector<std::string>& args);
    void send_command(platform::PageMessage message, std::unique_ptr<platform::CommandReply> reply);
    // Hands one event of the live window `label` to the registered window-event handler.
    void send_window_event(std::string_view label, platform::WindowEvent& event);
    // Hands a termination request to the registered handler, as a termination signal does.
    void send_termination();

  private:
    FakeLog& m_log;
    FakeDiagnostics m_diagnostics;
    platform::InstanceRole m_role = platform::InstanceRole::primary;
    platform::SecondInstanceCallback m_second_instance;
    platform::CommandHandler m_command_handler;
    platform::SetupHook m_setup;
    platform::WindowEventHandler m_window_events;
    platform::TerminationHandler m_termination;
    std::optional<platform::AppSettings> m_settings;
    std::unique_ptr<FakeApplication> m_app;
};

} // namespace pebblewick::fake
