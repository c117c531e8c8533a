/*
 * Fake builder that logs each registration and keeps its hook, so a test can drive those hooks
 * later through the application made by build. build makes the application from the settings'
 * deep-link schemes and keeps the settings. run replays the start of the real loop: the
 * create-at-start windows in order, then the setup hook, stopping with code 1 at the first
 * failure.
 */
#include "platform/fake/fake_app_builder.hpp"

namespace pebblewick::fake {

void FakeAppBuilder::register_single_instance(platform::SecondInstanceCallback callback) {
    m_log.record("register single-instance");
    m_second_instance = std::move(callback);
}

void FakeAppBuilder::register_deep_links() {
    m_log.record("register deep-link");
}

void FakeAppBuilder::register_command_handler(platform::CommandHandler handler) {
    m_log.record("register command-handler");
    m_command_handler = std::move(handler);
}

void FakeAppBuilder::register_setup(platform::SetupHook hook) {
    m_log.record("register setup");
    m_setup = std::move(hook);
}

void FakeAppBuilder::register_window_events(platform::WindowEventHandler handler) {
    m_log.record("register window-events");
    m_window_events = std::move(handler);
}

void FakeAppBuilder::register_termination(platform::TerminationHandler handler) {
    m_log.record("register termination");
    m_termination = std::move(handler);
}

Result<platform::InstanceRole> FakeAppBuilder::build(platform::AppSettings settings) {
    // A failed build records no "build" entry and leaves the application and settings unset.
    if (m_log.should_fail("build")) {
        return error("build failed");
    }
    m_log.record("build");
    // The application takes the schemes before the settings are moved, since the move would leave
    // the vector empty.
    m_app = std::make_unique<FakeApplication>(m_log, settings.deep_link_schemes);
    m_settings = std::move(settings);
    return m_role;
}

int FakeAppBuilder::run() {
    m_log.record("run");
    // run needs a successful build first, because the settings are dereferenced without a check.
    for (const auto& entry : m_settings->windows) {
        if (!entry.create_at_start) {
            continue;
        }
        if (auto created = m_app->create_window(entry); !created.ok()) {
            // A window failure and a setup failure write the same prefix and both give exit code
            // 1.
            m_diagnostics.write_line("Failed to setup app: " + created.error().text);
            return 1;
        }
    }
    // The setup hook is called unconditionally, so register_setup must come first; an empty
    // std::function throws bad_function_call.
    if (auto setup = m_setup(*m_app); !setup.ok()) {
        m_diagnostics.write_line("Failed to setup app: " + setup.error().text);
        return 1;
    }
    // An exit requested while the setup hook ran gives the code, the first one winning; otherwise
    // 0.
    return m_app->exit_code().value_or(0);
}

void FakeAppBuilder::start_again(const std::vector<std::string>& args) {
    // The second start's working directory is always "/".
    m_second_instance(*m_app, args, "/");
}

void FakeAppBuilder::send_command(platform::PageMessage message,
                                  std::unique_ptr<platform::CommandReply> reply) {
    m_command_handler(*m_app, std::move(message), std::move(reply));
}

void FakeAppBuilder::send_window_event(std::string_view label, platform::WindowEvent& event) {
    // The label must name a live window, because the looked-up pointer is dereferenced without a
    // null check.
    m_window_events(*m_app, *m_app->window(label), event);
}

void FakeAppBuilder::send_termination() {
    m_termination(*m_app);
}

} // namespace pebblewick::fake
