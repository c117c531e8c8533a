/*
 * Runs one keyboard capture thread. It opens a capture session and makes itself the current
 * capture unless a stop or newer start got there first. It then waits for session events, taking
 * or releasing key grabs when woken and turning each key into a stop, a chat request or a key
 * report through decide_key. A shared generation counter tells the thread whether it is still
 * current, and each step that acts on shared state checks it, so a replaced thread winds down
 * without touching its successor's play. However the loop ends, a thread that is still current
 * stops local play before its session closes.
 */
#include "keyboard/capture_thread.hpp"

#include "keyboard/decide_key.hpp"
#include "records/network_record_view.hpp"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

namespace pebblewick::keyboard {
namespace {

// A capture that was just replaced may hold the keys for a few more moments, until its thread
// has seen the quit.
constexpr std::chrono::milliseconds grab_retry_pause{5};
// Forty attempts with thirty-nine pauses of 5 ms give a replaced capture about 195 ms to release
// the keys.
constexpr int grab_attempts = 40;

class CaptureRun {
  public:
    CaptureRun(Keyboard& keyboard, platform::KeyCaptureSession& session,
               const std::array<std::string, controls::action_key_count>& keys, std::uint64_t generation)
        : m_keyboard(keyboard), m_session(session), m_hook{.bindings = keys}, m_generation(generation) {}

    // Records the thread as current and reports it, unless a stop or a newer start came first.
    Result<bool> become_current() {
        // The lock guards running_thread, the waker slot that start and stop replace; if it cannot
        // be taken, the thread ends with an error.
        auto running = m_keyboard.threads.running_thread.lock();
        if (!running.ok()) {
            return error("Keyboard thread state unavailable");
        }
        // False means a start or stop advanced the generation after this run was created, so the
        // thread ends quietly without storing its waker or reporting.
        if (!is_current()) {
            return false;
        }
        *running.value() = m_session.waker();
        // Still holding the lock: no stop can come between the check and the report.
        if (auto sent = m_keyboard.events.emit("main", "local-play", "null"); !sent.ok()) {
            return sent.error();
        }
        return true;
    }

    Result<void> pump() {
        // Play may have begun before the thread could be woken for it.
        update_grabs();
        while (true) {
            // Blocks until a key, a wake or the quit posted when the capture is retired; a failed
            // wait ends the loop with that error.
            auto event = m_session.wait();
            if (!event.ok()) {
                return event.error();
            }
            if (std::holds_alternative<platform::KeyCaptureQuit>(event.value())) {
                return {};
            }
            if (std::holds_alternative<platform::KeyCaptureWoken>(event.value())) {
                update_grabs();
            } else {
                handle_key(std::get<platform::KeyRecord>(event.value()));
            }
        }
    }

    // Generations only ever increase, so once a run is no longer current it never becomes current
    // again.
    [[nodiscard]] bool is_current() const { return m_keyboard.threads.generation.load() == m_generation; }

  private:
    [[nodiscard]] bool play_runs() const {
        return m_keyboard.session.capturing.load() && m_keyboard.session.playing.load();
    }

    // Grabs nothing when play is off or the run is stale; slash is taken only inside a room, the
    // one case where decide_key turns it into chat.
    [[nodiscard]] platform::KeyGrabs wanted_grabs() const {
        if (!play_runs() || !is_current()) {
            return {};
        }
        return platform::KeyGrabs{
            .names = {m_hook.bindings.begin(), m_hook.bindings.end()},
            .escape = true,
            .slash = network::network_in_room(m_keyboard.network),
        };
    }

    void update_grabs() {
        const auto wanted = wanted_grabs();
        auto grabbed = m_session.grab(wanted);
        // Retries only while this run is current, so a replaced run gives up at once instead of
        // competing with its successor for the keys.
        for (int attempt = 1; !grabbed.ok() && attempt < grab_attempts && is_current(); ++attempt) {
            std::this_thread::sleep_for(grab_retry_pause);
            grabbed = m_session.grab(wanted);
        }
        if (!grabbed.ok() && is_current()) {
            m_keyboard.diagnostics.write_line("Could not take game keys: " + grabbed.error().text);
        }
    }

    void handle_key(const platform::KeyRecord& key) {
        // A key that reached this thread after its stop belongs to no capture.
        if (!is_current()) {
            return;
        }
        // The flags are read fresh for every key, so a play or capture change applies from the
        // next key on.
        const PlayFlags flags{
            .capturing = m_keyboard.session.capturing.load(),
            .playing = m_keyboard.session.playing.load(),
            // Reading the network record costs a parse: only the slash key needs it.
            .in_room = key.slash && network::network_in_room(m_keyboard.network),
        };
        const auto decision = decide_key(key, m_hook, flags);
        // Keeps the updated pressed flags, so auto-repeat and release tracking carry over to the
        // next key.
        m_hook.pressed = decision.pressed;
        switch (decision.action.kind) {
        case KeyActionKind::none:
            return;
        case KeyActionKind::stop:
            m_keyboard.neighbours.stop_local_play();
            return;
        case KeyActionKind::chat:
            request_chat();
            return;
        case KeyActionKind::key:
            report_key(decision.action);
            return;
        }
    }

    // Remembers the front window, or none if it cannot be read, before stopping play; if the lock
    // fails, the stored window is left as it was. The flag and event then ask the main page for
    // chat, and the emit result is ignored.
    void request_chat() {
        const auto front = m_session.active_window();
        if (auto previous = m_keyboard.chat.previous_foreground.lock(); previous.ok()) {
            *previous.value() = front.ok() ? front.value() : std::nullopt;
        }
        m_keyboard.neighbours.stop_local_play();
        m_keyboard.chat.requested.exchange(true);
        static_cast<void>(m_keyboard.events.emit("main", "chat-request", "null"));
    }

    void report_key(const KeyAction& action) {
        // Example payload: ["a",true] for a press of a key reported as "a".
        const auto payload = nlohmann::json::array({action.name, action.down}).dump();
        // A report that cannot be delivered also ends local play, so the capture stops taking keys
        // the page never receives.
        if (auto sent = m_keyboard.events.emit("main", "local-key", payload); !sent.ok()) {
            m_keyboard.diagnostics.write_line("Could not deliver game key: " + sent.error().text);
            m_keyboard.neighbours.stop_local_play();
        }
    }

    Keyboard& m_keyboard;
    platform::KeyCaptureSession& m_session;
    KeyHookState m_hook;
    std::uint64_t m_generation;
};

// A stale run returns success without pumping, and run_capture_thread's own generation check then
// keeps it from stopping play or logging.
Result<void> run_hook_loop(CaptureRun& run) {
    auto current = run.become_current();
    if (!current.ok()) {
        return current.error();
    }
    if (!current.value()) {
        return {};
    }
    return run.pump();
}

} // namespace

void run_capture_thread(Keyboard& keyboard, const std::array<std::string, controls::action_key_count>& keys,
                        std::uint64_t generation) {
    // A failure to open takes the same path as a failed loop: it is logged and play stops if this
    // thread is still current.
    auto opened = keyboard.capture.open();
    Result<void> outcome;
    std::unique_ptr<platform::KeyCaptureSession> session;
    if (opened.ok()) {
        session = std::move(opened).value();
        CaptureRun run(keyboard, *session, keys, generation);
        outcome = run_hook_loop(run);
    } else {
        outcome = opened.error();
    }
    // Only a current thread logs and stops play; for a replaced one, the stop would end its
    // successor's play.
    if (keyboard.threads.generation.load() == generation) {
        if (!outcome.ok()) {
            keyboard.diagnostics.write_line("Game keyboard capture failed: " + outcome.error().text);
        }
        keyboard.neighbours.stop_local_play();
    }
    // Closing the session last gives the keys back only once the thread is done with them.
    session.reset();
}

} // namespace pebblewick::keyboard
