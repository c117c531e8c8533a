#pragma once

#include "platform/app_builder.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/gtk_diagnostics.hpp"
#include "platform/gtk/gtk_host_application.hpp"

#include <gtk/gtk.h>
#include <memory>
#include <vector>

namespace pebblewick::gtk {

// Builds the program on GtkApplication. The application identifier is unique on the session
// bus: a second start hands its command line to the first instance's "command-line" handler.
class GtkAppBuilder final : public platform::AppBuilder {
  public:
    GtkAppBuilder(int argc, char** argv);
    GtkAppBuilder(const GtkAppBuilder&) = delete;
    GtkAppBuilder& operator=(const GtkAppBuilder&) = delete;
    ~GtkAppBuilder() override;

    void register_single_instance(platform::SecondInstanceCallback callback) override;
    void register_deep_links() override;
    void register_command_handler(platform::CommandHandler handler) override;
    void register_setup(platform::SetupHook hook) override;
    void register_window_events(platform::WindowEventHandler handler) override;
    void register_termination(platform::TerminationHandler handler) override;
    [[nodiscard]] Result<platform::InstanceRole> build(platform::AppSettings settings) override;
    [[nodiscard]] int run() override;
    platform::Diagnostics& diagnostics() override { return m_diagnostics; }

  private:
    void start_windows_and_setup();
    [[nodiscard]] int run_argc() const { return static_cast<int>(m_run_argv.size() - 1); }
    static void on_registered(GApplication* application, GParamSpec* property, gpointer unused);
    static int on_command_line(GApplication* application, GApplicationCommandLine* command_line,
                               gpointer self);
    static gboolean on_loop_ready(gpointer self);
    static gboolean on_termination_signal(gpointer self);

    std::vector<std::string> m_args;
    // The arguments as GApplication receives them: "--" after the program's name, so that its
    // own options (--gapplication-service, ...) are handed on as plain arguments like any other
    // instead of changing how the program runs.
    std::vector<char*> m_run_argv;
    StderrDiagnostics m_diagnostics;
    bool m_deep_links = false;
    platform::SecondInstanceCallback m_on_second_instance;
    platform::CommandHandler m_on_command;
    platform::SetupHook m_setup;
    platform::WindowEventHandler m_on_window_event;
    platform::TerminationHandler m_on_termination;
    GObjectPtr<GtkApplication> m_application;
    std::unique_ptr<GtkHostApplication> m_host;
    int m_failure_exit_code = 0;
    // Removed with the builder: a signal source outlives it otherwise, and a later signal would
    // reach a builder that is gone.
    std::vector<guint> m_termination_sources;
};

} // namespace pebblewick::gtk
