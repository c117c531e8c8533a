#pragma once

#include "platform/gtk/gtk_host_application.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pebblewick::gtk::testing_support {

// An asset table built from plain texts, compressed as the build compresses the page bundle.
class TestAssets {
  public:
    explicit TestAssets(const std::map<std::string, std::string>& files);
    [[nodiscard]] const platform::AssetTable& table() const { return m_table; }

  private:
    std::vector<std::unique_ptr<std::string>> m_paths;
    std::vector<std::vector<std::uint8_t>> m_compressed;
    platform::AssetTable m_table;
};

// The first page of a run starts the web process and the accessibility bus; on a loaded machine
// that alone took over 15 s. Waits only last this long when something is broken.
constexpr std::chrono::seconds page_deadline{40};

// Runs the main loop until `done` or the deadline; true when `done` became true.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline = page_deadline);

// The web process may still be writing storage into a test's data folder while the test
// removes it; a leftover temporary folder is harmless, a throw from a destructor is not.
void remove_test_folder(const std::filesystem::path& folder);

// The icon theme folder of every tray host in this test process, removed when it ends: GTK's
// icon theme keeps each folder it was given for the life of the process, so a folder removed
// after one test would be searched, stale, by the next.
[[nodiscard]] const std::filesystem::path& tray_icon_folder();

// One page command as a test page sent it.
struct ReceivedCommand {
    std::string label;
    std::string name;
    nlohmann::json args;
};

inline constexpr const char* test_page_policy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'";

// A GtkHostApplication serving test pages, whose command receiver records every call: "fail"
// rejects with "MAIN_ONLY"; everything else resolves with {"label": ..., "args": ...}.
class TestHost {
  public:
    // Web data goes to `folder` (kept afterwards) or to a new temporary folder (removed). With
    // `first_page_paint_wait`, later windows' pages wait for the first one's paint.
    explicit TestHost(const std::map<std::string, std::string>& pages, std::string policy = test_page_policy,
                      std::optional<std::string> folder = std::nullopt,
                      std::optional<std::chrono::milliseconds> first_page_paint_wait = std::nullopt);
    // Serving `pages` with `on_command` in place of the recording receiver.
    TestHost(const std::map<std::string, std::string>& pages, platform::CommandHandler on_command);
    ~TestHost();

    GtkHostApplication& app() { return *m_app; }
    // Window events seen so far, as "<label> <kind>", focus changes with what the window's
    // in-front question answered then ("main focus_changed out not-in-front"); close requests are
    // cancelled when asked.
    [[nodiscard]] const std::vector<std::string>& window_events() const { return m_window_events; }
    void cancel_close_requests(bool cancel) { m_cancel_close = cancel; }
    std::shared_ptr<GtkHostWindow> open(const std::string& label, const std::string& page,
                                        bool focusable = true);
    // Waits for the next command named `name` from `label`.
    std::optional<ReceivedCommand> wait_for(const std::string& label, const std::string& name,
                                            std::chrono::milliseconds deadline = page_deadline);

  private:
    void start(platform::CommandHandler on_command, std::string policy,
               std::optional<std::chrono::milliseconds> first_page_paint_wait);

    std::string m_folder;
    bool m_owns_folder;
    TestAssets m_assets;
    std::vector<ReceivedCommand> m_received;
    std::vector<std::string> m_window_events;
    bool m_cancel_close = false;
    std::unique_ptr<GtkHostApplication> m_app;
};

} // namespace pebblewick::gtk::testing_support
