#pragma once

#include "platform/application.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "platform/fake/fake_diagnostics.hpp"
#include "platform/fake/fake_event_sink.hpp"
#include "platform/fake/fake_log.hpp"
#include "platform/fake/fake_main_thread.hpp"
#include "platform/fake/fake_window.hpp"

#include <map>
#include <mutex>
#include <optional>

namespace pebblewick::fake {

// The application on the fake platform. Window creation records "create <label>" and fails
// when that entry is set to fail; the primary monitor is settable; exit records "exit <code>".
// Any thread may look windows up, as on the real platform.
class FakeApplication final : public platform::Application {
  public:
    explicit FakeApplication(FakeLog& log, std::vector<std::string> deep_link_schemes = {"pebblewick"});

    [[nodiscard]] std::shared_ptr<platform::Window> window(std::string_view label) override;
    [[nodiscard]] Result<std::shared_ptr<platform::Window>>
    create_window(const platform::WindowEntry& entry) override;
    [[nodiscard]] Result<platform::MonitorInfo> primary_monitor() override;

    platform::EventSink& events() override { return m_events; }
    platform::MainThread& main_thread() override { return m_main_thread; }
    platform::Diagnostics& diagnostics() override { return m_diagnostics; }
    platform::DeepLinkList& deep_links() override { return m_deep_links; }
    void exit(int code) override;

    [[nodiscard]] std::shared_ptr<FakeWindow> fake_window(std::string_view label);
    [[nodiscard]] FakeMainThread& fake_main_thread() { return m_main_thread; }
    [[nodiscard]] std::optional<int> exit_code() const;
    // The window with this label becomes the desktop's active window.
    void set_foreground(std::string label) { m_desktop.set_foreground(std::move(label)); }
    void set_primary_monitor(platform::MonitorInfo monitor) { m_monitor = monitor; }

  private:
    FakeLog& m_log;
    FakeEventSink m_events;
    FakeDiagnostics m_diagnostics;
    FakeMainThread m_main_thread;
    platform::DeepLinkList m_deep_links;
    FakeDesktop m_desktop;
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<FakeWindow>, std::less<>> m_windows;
    platform::MonitorInfo m_monitor{.position = {0, 0}, .size = {1920, 1080}, .scale_factor = 1.0};
    std::optional<int> m_exit_code;
};

} // namespace pebblewick::fake
