#pragma once

#include "platform/fake/fake_log.hpp"
#include "platform/key_capture.hpp"

#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pebblewick::fake {

// The desktop's keyboard as capture sessions see it, with the answers of the X one: every open
// session sees every key; a press of a key that a session grabbed (alone or with Shift, the slash
// key alone only) reaches no other program; a release always reaches the focused program, since a
// session gives the keyboard back right after a grabbed press; a key that another session holds
// cannot be grabbed. `open` fails when "key capture open" is set to fail in the log.
class FakeKeyCapture final : public platform::KeyCapture {
  public:
    struct Mailbox;

    explicit FakeKeyCapture(FakeLog& log) : m_log(log) {}

    [[nodiscard]] Result<std::unique_ptr<platform::KeyCaptureSession>> open() override;

    // A key changes state on the desktop; answers whether the focused program received it.
    bool type(const platform::KeyRecord& key);
    // The keys the focused program received, in order.
    [[nodiscard]] std::vector<platform::KeyRecord> focused_program_keys() const;
    [[nodiscard]] int open_sessions() const;
    // Waits at most one second for no session to be open.
    [[nodiscard]] bool wait_until_all_closed() const;
    // The grabs of every open session together.
    [[nodiscard]] std::vector<platform::KeyGrabs> grabs() const;
    void set_active_window(std::optional<std::uint64_t> window);
    // While paused, a session that took a key from its queue waits before handing it over, as a
    // capture thread may be slow to act on a key it has read.
    void pause_deliveries();
    // Waits at most one second until a session waits with a key in hand.
    [[nodiscard]] bool wait_until_delivery_paused() const;
    void resume_deliveries();
    // While held, `open` waits until released, as a capture thread's own connection to the display
    // may be slow to open.
    void hold_opens();
    // Waits at most one second until an open is held.
    [[nodiscard]] bool wait_until_open_held() const;
    void release_opens();

  private:
    friend class FakeKeyCaptureSession;

    struct SessionEntry {
        std::shared_ptr<Mailbox> mailbox;
        platform::KeyGrabs grabs;
    };

    [[nodiscard]] Result<void> grab(const Mailbox& owner, const platform::KeyGrabs& grabs);
    void close(const Mailbox& owner);
    [[nodiscard]] std::optional<std::uint64_t> active_window() const;
    void delivery_point();

    FakeLog& m_log;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_closed;
    std::list<SessionEntry> m_sessions;
    std::vector<platform::KeyRecord> m_focused_program_keys;
    std::optional<std::uint64_t> m_active_window;
    bool m_deliveries_paused = false;
    int m_paused_deliveries = 0;
    mutable std::condition_variable m_delivery_changed;
    bool m_opens_held = false;
    int m_held_opens = 0;
    mutable std::condition_variable m_open_hold_changed;
};

} // namespace pebblewick::fake
