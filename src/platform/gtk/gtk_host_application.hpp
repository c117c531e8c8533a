#pragma once

#include "platform/app_builder.hpp"
#include "platform/application.hpp"
#include "platform/gtk/gtk_diagnostics.hpp"
#include "platform/gtk/gtk_host_window.hpp"
#include "platform/gtk/gtk_main_thread.hpp"
#include "platform/gtk/web_engine.hpp"
#include "platform/steady_clock.hpp"

#include <map>
#include <mutex>
#include <optional>

namespace pebblewick::gtk {

// Folders the web engine keeps its data in (web storage, caches).
struct WebFolders {
    std::string data;
    std::string cache;
};

// The running application on GTK: its windows by label, the event bridge to their pages and
// the command bridge from them. Built and destroyed on the main thread.
class GtkHostApplication final : public platform::Application, public platform::EventSink {
  public:
    // `on_exit` is asked to end the event loop the first time exit() is called.
    GtkHostApplication(platform::AppSettings settings, const WebFolders& folders,
                       platform::CommandHandler on_command, platform::WindowEventHandler on_window_event,
                       std::function<void()> on_exit);
    ~GtkHostApplication() override;

    [[nodiscard]] std::shared_ptr<platform::Window> window(std::string_view label) override;
    [[nodiscard]] Result<std::shared_ptr<platform::Window>>
    create_window(const platform::WindowEntry& entry) override;
    [[nodiscard]] Result<platform::MonitorInfo> primary_monitor() override;

    platform::EventSink& events() override { return *this; }
    platform::MainThread& main_thread() override { return m_main_thread; }
    platform::Diagnostics& diagnostics() override { return m_diagnostics; }
    platform::DeepLinkList& deep_links() override { return m_deep_links; }
    void exit(int code) override;

    [[nodiscard]] Result<void> emit(std::optional<std::string> label, std::string event,
                                    std::string payload_json) override;

    [[nodiscard]] std::optional<int> exit_code() const;
    [[nodiscard]] const platform::AppSettings& settings() const { return m_settings; }
    // The live window's GTK object, for tests of the backend; main thread only.
    [[nodiscard]] std::shared_ptr<GtkHostWindow> host_window(std::string_view label);
    // Destroys every window, so each page's web storage reaches the disk before the exit.
    void destroy_windows();

  private:
    void on_page_message(const std::string& label, JSCValue* message, WebKitScriptMessageReply* reply);
    void on_window_event(GtkHostWindow& window, platform::WindowEvent& event);
    void deliver(const std::optional<std::string>& label, const std::string& event,
                 const std::string& payload);

    platform::AppSettings m_settings;
    GtkMainThread m_main_thread;
    platform::SteadyClock m_clock;
    StderrDiagnostics m_diagnostics;
    platform::DeepLinkList m_deep_links;
    platform::CommandHandler m_on_command;
    platform::WindowEventHandler m_on_window_event;
    std::function<void()> m_on_exit;
    WebEngine m_engine;
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<GtkHostWindow>, std::less<>> m_windows;
    std::optional<int> m_exit_code;
};

} // namespace pebblewick::gtk
