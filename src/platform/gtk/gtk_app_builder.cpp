#include "platform/gtk/gtk_app_builder.hpp"

#include "platform/gtk/app_icon_gtk.hpp"
#include "platform/gtk/desktop_process.hpp"
#include "platform/gtk/hand_over_watchdog.hpp"
#include "support/trace.hpp"

#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <exception>
#include <glib-unix.h>
#include <unistd.h>

namespace pebblewick::gtk {
namespace {

constexpr auto hand_over_limit = std::chrono::seconds(10);
constexpr int setup_failed_exit_code = 1;

std::string folder_for(const char* base, const std::string& identifier) {
    GCharPtr path(g_build_filename(base, identifier.c_str(), "webview", nullptr));
    return path.get();
}

} // namespace

GtkAppBuilder::GtkAppBuilder(int argc, char** argv) : m_args(argv, argv + argc) {
    static char end_of_options[] = "--";
    m_run_argv.push_back(argv[0]);
    m_run_argv.push_back(end_of_options);
    m_run_argv.insert(m_run_argv.end(), argv + 1, argv + argc);
    m_run_argv.push_back(nullptr);
    prepare_desktop_process();
}

GtkAppBuilder::~GtkAppBuilder() {
    for (const auto source : m_termination_sources) {
        g_source_remove(source);
    }
}

void GtkAppBuilder::register_single_instance(platform::SecondInstanceCallback callback) {
    m_on_second_instance = std::move(callback);
}

void GtkAppBuilder::register_deep_links() {
    m_deep_links = true;
}

void GtkAppBuilder::register_command_handler(platform::CommandHandler handler) {
    m_on_command = std::move(handler);
}

void GtkAppBuilder::register_setup(platform::SetupHook hook) {
    m_setup = std::move(hook);
}

void GtkAppBuilder::register_window_events(platform::WindowEventHandler handler) {
    m_on_window_event = std::move(handler);
}

void GtkAppBuilder::register_termination(platform::TerminationHandler handler) {
    m_on_termination = std::move(handler);
}

Result<platform::InstanceRole> GtkAppBuilder::build(platform::AppSettings settings) {
    if (!g_application_id_is_valid(settings.identifier.c_str())) {
        return error("invalid application identifier " + settings.identifier);
    }
    m_application.reset(gtk_application_new(settings.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE));
    g_signal_connect(m_application.get(), "command-line", G_CALLBACK(&GtkAppBuilder::on_command_line), this);
    g_signal_connect(m_application.get(), "notify::is-registered", G_CALLBACK(&GtkAppBuilder::on_registered),
                     nullptr);

    // Registering already talks to a running first instance, which may be hung.
    HandOverWatchdog watchdog(hand_over_limit, [this] {
        m_diagnostics.write_line("Could not reach the running Pebblewick within 10 s");
        _exit(0);
    });
    GError* raw_failure = nullptr;
    if (g_application_register(G_APPLICATION(m_application.get()), nullptr, &raw_failure) == FALSE) {
        GErrorPtr failure(raw_failure);
        return error(std::string("GApplication registration failed: ") + failure->message);
    }
    if (g_application_get_is_remote(G_APPLICATION(m_application.get()))) {
        (void)g_application_run(G_APPLICATION(m_application.get()), run_argc(), m_run_argv.data());
        return platform::InstanceRole::second_start;
    }
    watchdog.cancel();
    trace_mark("GTK started");

    if (!gtk_init_check(nullptr, nullptr)) {
        return error("cannot open the display");
    }
    const std::string identifier = settings.identifier;
    // The windows' and the tray's icon, from the images the program carries: the desktop's theme
    // holds the icon only where the program was installed. Without it the tray cannot be built,
    // which ends the start there.
    if (auto icon = set_default_window_icon(settings.icon); !icon.ok()) {
        m_diagnostics.write_line("Could not set the application icon: " + icon.error().text);
    }
    m_host = std::make_unique<GtkHostApplication>(
        std::move(settings),
        WebFolders{.data = folder_for(g_get_user_data_dir(), identifier),
                   .cache = folder_for(g_get_user_cache_dir(), identifier)},
        m_on_command, m_on_window_event, [this] { g_application_quit(G_APPLICATION(m_application.get())); });
    trace_mark("web engine ready");
    if (m_deep_links) {
        if (auto link = platform::deep_link_in_args(m_args, m_host->deep_links().schemes())) {
            m_host->deep_links().replace(*link, [] {});
        }
    }
    return platform::InstanceRole::primary;
}

int GtkAppBuilder::run() {
    g_application_hold(G_APPLICATION(m_application.get()));
    g_idle_add(&GtkAppBuilder::on_loop_ready, this);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        m_termination_sources.push_back(
            g_unix_signal_add(signal_number, &GtkAppBuilder::on_termination_signal, this));
    }
    (void)g_application_run(G_APPLICATION(m_application.get()), run_argc(), m_run_argv.data());
    m_host->destroy_windows();
    // Let the web processes see their views go, so web storage is written before the exit.
    while (g_main_context_pending(nullptr)) {
        g_main_context_iteration(nullptr, FALSE);
    }
    return m_failure_exit_code != 0 ? m_failure_exit_code : m_host->exit_code().value_or(0);
}

gboolean GtkAppBuilder::on_loop_ready(gpointer self) {
    try {
        static_cast<GtkAppBuilder*>(self)->start_windows_and_setup();
    } catch (const std::exception& failure) {
        auto& builder = *static_cast<GtkAppBuilder*>(self);
        builder.m_diagnostics.write_line(std::string("Failed to setup app: ") + failure.what());
        builder.m_failure_exit_code = setup_failed_exit_code;
        g_application_quit(G_APPLICATION(builder.m_application.get()));
    }
    return G_SOURCE_REMOVE;
}

void GtkAppBuilder::start_windows_and_setup() {
    trace_mark("event loop running");
    auto fail = [this](const std::string& text) {
        m_diagnostics.write_line("Failed to setup app: " + text);
        m_failure_exit_code = setup_failed_exit_code;
        g_application_quit(G_APPLICATION(m_application.get()));
    };
    for (const auto& entry : m_host->settings().windows) {
        if (!entry.create_at_start) {
            continue;
        }
        if (auto created = m_host->create_window(entry); !created.ok()) {
            fail(created.error().text);
            return;
        }
    }
    if (m_setup) {
        if (auto setup = m_setup(*m_host); !setup.ok()) {
            fail(setup.error().text);
            return;
        }
    }
    trace_mark("setup step done");
}

// Notified once the session bus has answered the single-instance check, before GtkApplication
// starts GTK, and again as the application leaves the bus.
void GtkAppBuilder::on_registered(GApplication* application, GParamSpec*, gpointer) {
    if (g_application_get_is_registered(application) == FALSE ||
        g_application_get_is_remote(application) != FALSE) {
        return;
    }
    trace_mark("single-instance check answered by the session bus");
    // WebKit asks for the accessibility bus's address, and waits for the answer, before it starts
    // the web process. A desktop that starts that bus only on demand takes some 20-30 ms to
    // answer the first asker: asking now, without waiting, lets it start while GTK does.
    if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
        g_dbus_connection_call(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
}

int GtkAppBuilder::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer self) {
    auto& builder = *static_cast<GtkAppBuilder*>(self);
    if (!g_application_command_line_get_is_remote(command_line) || !builder.m_on_second_instance) {
        return 0;
    }
    try {
        gint count = 0;
        gchar** raw = g_application_command_line_get_arguments(command_line, &count);
        std::vector<std::string> args(raw, raw + count);
        g_strfreev(raw);
        // The "--" that every start puts after the program's name, so that GApplication leaves
        // the arguments alone; the instance sees them as they were given.
        if (args.size() >= 2 && args[1] == "--") {
            args.erase(args.begin() + 1);
        }
        const gchar* cwd = g_application_command_line_get_cwd(command_line);
        builder.m_on_second_instance(*builder.m_host, args, cwd != nullptr ? cwd : "");
    } catch (const std::exception& failure) {
        builder.m_diagnostics.write_line(std::string("Second start failed: ") + failure.what());
    }
    return 0;
}

// GLib runs this from the main loop, not inside the signal handler, so the handler may do anything
// the main thread does.
gboolean GtkAppBuilder::on_termination_signal(gpointer self) {
    auto& builder = *static_cast<GtkAppBuilder*>(self);
    if (builder.m_on_termination) {
        try {
            builder.m_on_termination(*builder.m_host);
        } catch (const std::exception& failure) {
            builder.m_diagnostics.write_line(std::string("Termination handler failed: ") + failure.what());
        }
    }
    // Ends the loop when the handler could not, and is a no-op once it did.
    builder.m_host->exit(0);
    return G_SOURCE_CONTINUE;
}

} // namespace pebblewick::gtk
