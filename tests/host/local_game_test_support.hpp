#pragma once

#include "local_game/local_game.hpp"
#include "main/command_registry.hpp"
#include "network/drag_regions_view.hpp"
#include "platform/fake/fake_diagnostics.hpp"
#include "platform/fake/fake_log.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace pebblewick::testing {

// A window that only has a label; the queries below decide what the desktop says about it.
class LabelledWindow final : public platform::Window {
  public:
    explicit LabelledWindow(std::string label) : m_label(std::move(label)) {}

    [[nodiscard]] const std::string& label() const override { return m_label; }
    [[nodiscard]] Result<void> show() override { return {}; }
    [[nodiscard]] Result<void> hide() override { return {}; }
    [[nodiscard]] Result<void> unminimize() override { return {}; }
    [[nodiscard]] Result<void> set_focus() override { return {}; }
    [[nodiscard]] Result<void> set_position(platform::PhysicalPosition) override { return {}; }
    [[nodiscard]] Result<void> close() override { return {}; }
    [[nodiscard]] Result<void> destroy() override { return {}; }

  private:
    std::string m_label;
};

// Records "emit <label> <event> <payload>"; fails when that entry is set to fail in the log.
class RecordingEvents final : public local_game::EventOut {
  public:
    explicit RecordingEvents(fake::FakeLog& log) : m_log(log) {}

    [[nodiscard]] Result<void> emit(std::string_view label, std::string_view event,
                                    const nlohmann::json& payload) override {
        auto entry = "emit " + std::string(label) + " " + std::string(event) + " " + payload.dump();
        if (m_log.should_fail(entry)) {
            return error(entry + " failed");
        }
        m_log.record(std::move(entry));
        return {};
    }

  private:
    fake::FakeLog& m_log;
};

// Windows "main" and "overlay", the main one in front, the overlay shown.
class ScriptedWindows final : public local_game::WindowQueries {
  public:
    ScriptedWindows() {
        m_windows["main"] = std::make_shared<LabelledWindow>("main");
        m_windows["overlay"] = std::make_shared<LabelledWindow>("overlay");
    }

    [[nodiscard]] std::shared_ptr<platform::Window> window(std::string_view label) override {
        const auto found = m_windows.find(std::string(label));
        return found == m_windows.end() ? nullptr : found->second;
    }
    [[nodiscard]] Result<bool> is_foreground(const platform::Window& window) override {
        if (unreadable.contains(window.label())) {
            return error("no native handle");
        }
        return window.label() == foreground;
    }
    [[nodiscard]] Result<bool> is_visible(const platform::Window& window) override {
        return !hidden.contains(window.label());
    }

    // Builds a new window under the label, as the overlay's rebuild does; the old one stays alive
    // for as long as the caller holds it.
    std::shared_ptr<platform::Window> replace(const std::string& label) {
        auto fresh = std::make_shared<LabelledWindow>(label);
        m_windows[label] = fresh;
        return fresh;
    }

    std::string foreground = "main";
    std::set<std::string> unreadable;
    std::set<std::string> hidden;

  private:
    std::map<std::string, std::shared_ptr<platform::Window>> m_windows;
};

class SwitchableFocusMode final : public local_game::OverlayView {
  public:
    [[nodiscard]] bool focus_mode() const override {
        const int reads = m_reads.fetch_add(1) + 1;
        return on || (turns_on_at_read > 0 && reads >= turns_on_at_read);
    }

    bool on = false;
    // Focus mode comes on from this read onwards (0: never), as when the user switches it on
    // while a command runs.
    int turns_on_at_read = 0;

  private:
    mutable std::atomic<int> m_reads{0};
};

class RecordingChat final : public local_game::ChatView {
  public:
    explicit RecordingChat(fake::FakeLog& log) : m_log(log) {}

    [[nodiscard]] bool is_open() const override { return open; }
    void close_chat() override { m_log.record("close chat"); }

    bool open = false;

  private:
    fake::FakeLog& m_log;
};

// Behaves as the keyboard capture does with the session's flag, and records its starts and stops.
class RecordingCapture final : public local_game::KeyCapture {
  public:
    RecordingCapture(fake::FakeLog& log, local_game::LocalSession& session)
        : m_log(log), m_session(session) {}

    [[nodiscard]] Result<void> start() override {
        if (m_log.should_fail("capture start")) {
            return error("no capture thread");
        }
        m_log.record("capture start");
        m_session.capturing.exchange(true);
        return {};
    }
    void stop() override { m_log.record("capture stop"); }

  private:
    fake::FakeLog& m_log;
    local_game::LocalSession& m_session;
};

class RecordingDragRegions final : public network::DragRegionsView {
  public:
    explicit RecordingDragRegions(fake::FakeLog& log) : m_log(log) {}
    void clear_drag_regions() override { m_log.record("clear drag regions"); }

  private:
    fake::FakeLog& m_log;
};

// The local-game relay with every neighbour faked: all checks pass until a test changes them.
struct LocalGameRig {
    fake::FakeLog log;
    local_game::LocalSession session;
    network::NetworkState network;
    RecordingEvents events{log};
    ScriptedWindows windows;
    SwitchableFocusMode focus;
    RecordingChat chat{log};
    RecordingCapture capture{log, session};
    fake::FakeDiagnostics diagnostics{log};
    local_game::LocalGame game{session, network, events, windows, focus, chat, capture, diagnostics};

    void set_network_mode(const std::string& mode) {
        *network.text.lock().value() = nlohmann::json{{"mode", mode}, {"snapshot", nullptr}}.dump();
    }
    // The overlay page reported ready from the current overlay window.
    void report_ready() { session.set_overlay_ready(windows.window("overlay"), true); }

    [[nodiscard]] bool logged(const std::string& entry) const {
        const auto entries = log.entries();
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }
};

// Runs one command as the bridge does after decoding: window guard, then body.
inline CommandResult run_command(const CommandRegistry& commands, const std::string& label,
                                 const std::string& name, const nlohmann::json& args) {
    const auto* entry = commands.find(name);
    auto prepared = entry->prepare(Caller{label}, args);
    return prepared.value()();
}

// A readable description as a test name: every character that is not a letter or digit becomes "_".
inline std::string as_test_name(const std::string& description) {
    std::string name;
    for (const char c : description) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

inline std::string code_of(const CommandResult& result) {
    return result.ok() ? "ok" : std::string(result.code().text());
}

} // namespace pebblewick::testing
