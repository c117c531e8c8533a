#pragma once

#include "bridge/command_registry.hpp"
#include "local_game/local_game.hpp"
#include "platform/fake/fake_application.hpp"
#include "platform/fake/fake_log.hpp"
#include "test_name.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pebblewick::testing {

class SwitchableFocusMode {
  public:
    [[nodiscard]] bool focus_mode() const {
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

// The local-game relay on the fake platform, with windows "main" (in front) and "overlay"
// (shown), and every neighbour recorded: all checks pass until a test changes them.
struct LocalGameRig {
    LocalGameRig() {
        for (const char* label : {"main", "overlay"}) {
            platform::WindowEntry entry;
            entry.label = label;
            entry.visible = true;
            static_cast<void>(app.create_window(entry));
        }
        log.clear();
    }

    fake::FakeLog log;
    fake::FakeApplication app{log};
    local_game::LocalSession session;
    network::NetworkState network;
    chat::ChatState chat;
    SwitchableFocusMode focus;
    local_game::LocalGame game{
        .app = app,
        .events = app.events(),
        .session = session,
        .network = network,
        .chat = chat,
        .neighbours = {
            .focus_mode_on = [this] { return focus.focus_mode(); },
            .start_key_capture = [this]() -> Result<void> {
                if (log.should_fail("capture start")) {
                    return error("no capture thread");
                }
                log.record("capture start");
                session.capturing.exchange(true);
                return {};
            },
            .stop_key_capture = [this] { log.record("capture stop"); },
            .play_began = [] {},
        },
    };

    void set_network_mode(const std::string& mode) {
        *network.text.lock().value() = nlohmann::json{{"mode", mode}, {"snapshot", nullptr}}.dump();
    }
    // The overlay page reported ready from the current overlay window.
    void report_ready() { session.set_overlay_ready(app.window("overlay"), true); }
    // Builds a new window under the label, as the overlay's rebuild does; the old one stays alive
    // for as long as the caller holds it.
    void rebuild(const std::string& label) {
        auto old = app.fake_window(label);
        const auto entry = old->entry();
        static_cast<void>(old->destroy());
        static_cast<void>(app.create_window(entry));
    }

    [[nodiscard]] bool logged(const std::string& entry) const {
        const auto entries = log.entries();
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }
};

// Runs one command as the bridge does after decoding: window guard, then body.
inline CommandResult run_command(const CommandRegistry& commands, const std::string& label,
                                 const std::string& name, const nlohmann::json& args) {
    const auto* entry = commands.find(name);
    auto arguments = args;
    auto prepared = entry->prepare(Caller{label}, arguments);
    return prepared.value()();
}

inline std::string code_of(const CommandResult& result) {
    return result.ok() ? "ok" : std::string(result.code().text());
}

} // namespace pebblewick::testing
