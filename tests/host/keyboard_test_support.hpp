/*
 * Provides a rig that wires a real keyboard::Keyboard to the fake application, key capture and
 * log, plus helpers that build key records and the log lines that the main page's local-key and
 * local-play events produce. Thread starts go through spawn: a set failing_spawn answers instead,
 * hold_threads parks the body in a mutex-guarded list, and otherwise the body starts as a real
 * capture thread. Held bodies start only when release_threads runs, so a test can order capture
 * threads against starts and stops; the destructor releases what is left, stops the capture and
 * waits for the threads to close.
 */
#pragma once

#include "common/eventually.hpp"
#include "common/stuck_threads.hpp"
#include "keyboard/key_capture_control.hpp"
#include "keyboard/keyboard.hpp"
#include "keyboard/spawn_capture_thread.hpp"
#include "platform/fake/fake_application.hpp"
#include "platform/fake/fake_key_capture.hpp"
#include "platform/fake/fake_log.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace pebblewick::testing {

inline platform::KeyRecord key(std::string name, bool down) {
    return platform::KeyRecord{.name = std::move(name), .down = down};
}

inline std::string local_key(const std::string& name, bool down) {
    // The event payload is the JSON array of name and down, e.g. ["KeyZ",true].
    return "emit main local-key " + nlohmann::json::array({name, down}).dump();
}

inline const std::string local_play = "emit main local-play null";

// The keyboard capture on the fake desktop. Capture threads are real threads; with `hold_threads`
// set they wait until the test releases them, so a test can order their start-up against
// starts and stops. `stop_local_play` does what the relay's does to the capture.
class KeyboardRig {
  public:
    // Members are built before this body runs, so clearing here drops anything logged while the
    // fakes were constructed.
    KeyboardRig() { log.clear(); }
    KeyboardRig(const KeyboardRig&) = delete;
    KeyboardRig& operator=(const KeyboardRig&) = delete;

    // Held bodies start first, then the capture stops, then the rig waits up to five seconds for
    // the capture threads, with end_test_when_stuck handling threads that don't finish.
    ~KeyboardRig() {
        release_threads();
        keyboard::stop_key_capture(keys);
        keyboard::close_capture_threads(threads, std::chrono::seconds(5), testing::end_test_when_stuck());
    }

    [[nodiscard]] int count(const std::string& entry) const {
        const auto entries = log.entries();
        return static_cast<int>(std::count(entries.begin(), entries.end(), entry));
    }
    [[nodiscard]] bool logged(const std::string& entry) const { return count(entry) > 0; }
    [[nodiscard]] bool wait_logged(const std::string& entry, int times = 1) const {
        return eventually([&] { return count(entry) >= times; });
    }

    // Starts a capture and plays on it, as the main page does on "local-play".
    void begin_play() {
        // Counting beforehand lets the wait require one new local-play line rather than accept an
        // earlier one.
        const int reports = count(local_play);
        ASSERT_TRUE(keyboard::start_key_capture(keys).ok());
        ASSERT_TRUE(wait_logged(local_play, reports + 1));
        session.playing.exchange(true);
        keyboard::refresh_key_grabs(keys);
        // Polls until the fake capture shows at least one grab before play is treated as under
        // way.
        ASSERT_TRUE(eventually([this] { return !capture.grabs().empty(); }));
    }

    void set_in_room() {
        *network.text.lock().value() = nlohmann::json{{"mode", "host"}, {"snapshot", nullptr}}.dump();
    }

    void release_threads() {
        std::vector<std::function<void()>> held;
        {
            // Bodies are taken under the lock and started after it is released, so the mutex is
            // not held while threads start.
            std::lock_guard lock(m_held_mutex);
            held.swap(m_held);
        }
        for (auto& body : held) {
            ASSERT_TRUE(release(std::move(body)).ok());
        }
    }

    // The held threads' bodies, which the test then runs itself, even after the rig is gone.
    [[nodiscard]] std::vector<std::function<void()>> take_held_threads() {
        std::lock_guard lock(m_held_mutex);
        // Empties the list, so the destructor's release_threads starts none of these bodies.
        return std::exchange(m_held, {});
    }

    [[nodiscard]] std::size_t held_threads() {
        std::lock_guard lock(m_held_mutex);
        return m_held.size();
    }

    fake::FakeLog log;
    fake::FakeApplication app{log};
    fake::FakeKeyCapture capture{log};
    local_game::LocalSession session;
    chat::ChatState chat;
    network::NetworkState network;
    controls::ControlState controls;
    keyboard::KeyboardThreadState threads;
    bool hold_threads = false;
    // Runs in place of a thread start when set; answers the start's result.
    std::function<Result<void>()> failing_spawn;
    // Each thread start goes through spawn, and stop_local_play mirrors the relay: it logs, clears
    // playing and capturing, then stops the capture.
    keyboard::Keyboard keys{
        .events = app.events(),
        .diagnostics = app.diagnostics(),
        .capture = capture,
        .session = session,
        .chat = chat,
        .network = network,
        .controls = controls,
        .threads = threads,
        .spawn_thread = [this](std::function<void()> body) { return spawn(std::move(body)); },
        .neighbours = {.stop_local_play =
                           [this] {
                               log.record("stop_local_play");
                               session.playing.exchange(false);
                               session.capturing.exchange(false);
                               keyboard::stop_key_capture(keys);
                           }},
    };

  private:
    Result<void> spawn(std::function<void()> body) {
        if (failing_spawn) {
            return failing_spawn();
        }
        if (hold_threads) {
            std::lock_guard lock(m_held_mutex);
            m_held.push_back(std::move(body));
            return {};
        }
        return release(std::move(body));
    }

    static Result<void> release(std::function<void()> body) {
        return keyboard::spawn_capture_thread(std::move(body));
    }

    std::mutex m_held_mutex;
    std::vector<std::function<void()>> m_held;
};

} // namespace pebblewick::testing
