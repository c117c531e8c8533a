/*
 * Builds the fixtures the GTK tests share. TestAssets Brotli-compresses plain page texts into an
 * asset table, and TestHost starts a GtkHostApplication over that table, records page commands and
 * window events, and tears the application down. pump_until drives the default GLib main context,
 * so page loads and command replies make progress while a test waits; wait_for builds on it to
 * take one recorded command off the list. Each host keeps web data in its own folder and removes
 * that folder at destruction only when it created it.
 */
#include "gtk_test_support.hpp"

#include "bridge/page_message.hpp"

#include <algorithm>
#include <brotli/encode.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace pebblewick::gtk::testing_support {

// Asset entries point into m_paths and m_compressed. Each path sits behind a unique_ptr, so its
// characters keep their address even when the vector moves its elements; a short string held by
// value would not. The reserve stops m_compressed from reallocating while entries are added.
TestAssets::TestAssets(const std::map<std::string, std::string>& files) {
    std::vector<platform::EmbeddedAsset> assets;
    m_compressed.reserve(files.size());
    for (const auto& [path, content] : files) {
        // The buffer holds Brotli's worst-case output plus slack. `size` goes in as the buffer's
        // capacity and comes back as the compressed length, which is why the buffer is trimmed
        // afterwards.
        std::vector<std::uint8_t> output(BrotliEncoderMaxCompressedSize(content.size()) + 64);
        std::size_t size = output.size();
        if (BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                  content.size(), reinterpret_cast<const std::uint8_t*>(content.data()),
                                  &size, output.data()) == BROTLI_FALSE) {
            throw std::runtime_error("brotli failed");
        }
        output.resize(size);
        m_paths.push_back(std::make_unique<std::string>(path));
        m_compressed.push_back(std::move(output));
        assets.push_back({*m_paths.back(), m_compressed.back()});
    }
    // The table is built only after every buffer is in place, so no entry is taken from a vector
    // that is still growing.
    m_table = platform::AssetTable(std::move(assets));
}

// Filesystem errors go into `ignored` instead of being thrown.
void remove_test_folder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// This function-local static is built on the first call and destroyed at process exit. The pid in
// the name keeps parallel test processes apart, and clearing at construction drops a folder left
// by an earlier process that had the same pid.
const std::filesystem::path& tray_icon_folder() {
    struct ProcessFolder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("pebblewick-tray-icons-" + std::to_string(::getpid()));
        ProcessFolder() { remove_test_folder(path); }
        ProcessFolder(const ProcessFolder&) = delete;
        ProcessFolder& operator=(const ProcessFolder&) = delete;
        ~ProcessFolder() { remove_test_folder(path); }
    };
    static const ProcessFolder folder;
    return folder.path;
}

// `done` is checked before the clock, so a condition that is already true returns true even with a
// zero deadline. Each round runs one non-blocking main-loop iteration and then sleeps 1 ms. With a
// 50 ms deadline, that is at most about 50 rounds.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

namespace {

// g_mkdtemp replaces the XXXXXX in the string's own buffer and creates the folder, so the returned
// string is the real path.
std::string make_temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pebblewick-gtk-XXXXXX").string();
    if (g_mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    return pattern;
}

} // namespace

// The host owns the folder, and removes it later, only when no folder was passed in.
TestHost::TestHost(const std::map<std::string, std::string>& pages, std::string policy,
                   std::optional<std::string> folder,
                   std::optional<std::chrono::milliseconds> first_page_paint_wait)
    : m_folder(folder.value_or(make_temp_folder())), m_owns_folder(!folder), m_assets(pages) {
    start(
        [this](platform::Application&, platform::PageMessage message,
               std::unique_ptr<platform::CommandReply> reply) {
            // An oversized message is turned into an error without being parsed. A message that
            // fails to parse, or whose arguments fail, is rejected with its error text as a JSON
            // string and returns before it is recorded.
            auto call = message.oversized ? Result<PageCall>(error(std::string(message_too_large)))
                                          : read_page_message(message.text);
            if (!call.ok() || !call.value().arguments.ok()) {
                reply->reject(
                    nlohmann::json(call.ok() ? call.value().arguments.error().text : call.error().text)
                        .dump());
                return;
            }
            nlohmann::json args(call.value().arguments.value());
            const auto& name = call.value().command;
            if (name == "fail") {
                reply->reject(R"("MAIN_ONLY")");
            } else {
                // For example, label "main" with args {"a":1} resolves with
                // {"args":{"a":1},"label":"main"}, because nlohmann's default object orders keys
                // alphabetically. A "fail" command is recorded too, after its rejection.
                reply->resolve(nlohmann::json{{"label", message.label}, {"args", args}}.dump());
            }
            m_received.push_back({message.label, name, std::move(args)});
        },
        std::move(policy), first_page_paint_wait);
}

// Commands go to `on_command` here, so m_received stays empty and wait_for can never match.
TestHost::TestHost(const std::map<std::string, std::string>& pages, platform::CommandHandler on_command)
    : m_folder(make_temp_folder()), m_owns_folder(true), m_assets(pages) {
    start(std::move(on_command), test_page_policy, std::nullopt);
}

void TestHost::start(platform::CommandHandler on_command, std::string policy,
                     std::optional<std::chrono::milliseconds> first_page_paint_wait) {
    platform::AppSettings settings{
        .identifier = "dev.pebblewick.test",
        .windows = {},
        .content_security_policy = std::move(policy),
        .deep_link_schemes = {"pebblewick"},
        .assets = m_assets.table(),
        .icon = {},
        .first_page_paint_wait = first_page_paint_wait,
    };
    // Web data and cache go to subfolders of m_folder.
    m_app = std::make_unique<GtkHostApplication>(
        std::move(settings), WebFolders{.data = m_folder + "/data", .cache = m_folder + "/cache"},
        std::move(on_command),
        [this](platform::Application&, platform::Window& window, platform::WindowEvent& event) {
            // The table is indexed by the event kind's integer value, so its order must follow
            // WindowEventKind's order. A focus gain while in front reads "main focus_changed in
            // in-front".
            static constexpr const char* kinds[] = {"close_requested", "destroyed", "focus_changed",
                                                    "moved",           "resized",   "page_load_started"};
            std::string seen = window.label() + " " + kinds[static_cast<int>(event.kind())];
            if (event.kind() == platform::WindowEventKind::focus_changed) {
                // What a handler hears when it asks at this moment whether the window is in front.
                const auto in_front = window.is_foreground();
                seen += std::string(event.focused() ? " in" : " out") +
                        (in_front.ok() && in_front.value() ? " in-front" : " not-in-front");
            }
            m_window_events.push_back(std::move(seen));
            // Only close requests are cancelled, and only while cancel_close_requests(true) is in
            // force.
            if (event.kind() == platform::WindowEventKind::close_requested && m_cancel_close) {
                event.prevent_close();
            }
        },
        [] {});
}

// Windows are destroyed first. The loop then runs for 50 ms with a condition that is never true,
// so the destruction's pending main-loop work finishes before the application is freed. The folder
// goes last, once nothing can write to it.
TestHost::~TestHost() {
    m_app->destroy_windows();
    pump_until([] { return false; }, std::chrono::milliseconds(50));
    m_app.reset();
    if (m_owns_folder) {
        remove_test_folder(m_folder);
    }
}

// Opens a visible 320×240 window titled by its label. It throws when creation fails and returns
// the host's window for that label.
std::shared_ptr<GtkHostWindow> TestHost::open(const std::string& label, const std::string& page,
                                              bool focusable) {
    platform::WindowEntry entry;
    entry.label = label;
    entry.page = page;
    entry.title = label;
    entry.inner_size = {320, 240};
    entry.visible = true;
    entry.focusable = focusable;
    if (!app().create_window(entry).ok()) {
        throw std::runtime_error("window not created");
    }
    return app().host_window(label);
}

// Takes the earliest matching record and erases it, so a second wait for the same command waits
// for a new one. Records from other labels or names stay. It returns nullopt when the deadline
// passes.
std::optional<ReceivedCommand> TestHost::wait_for(const std::string& label, const std::string& name,
                                                  std::chrono::milliseconds deadline) {
    std::optional<ReceivedCommand> found;
    pump_until(
        [&] {
            const auto match = std::ranges::find_if(m_received, [&](const ReceivedCommand& command) {
                return command.label == label && command.name == name;
            });
            if (match == m_received.end()) {
                return false;
            }
            found = *match;
            m_received.erase(match);
            return true;
        },
        deadline);
    return found;
}

} // namespace pebblewick::gtk::testing_support
