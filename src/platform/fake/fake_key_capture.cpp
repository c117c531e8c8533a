/*
 * Simulates a shared keyboard for several capture sessions, each owning a Mailbox that
 * FakeKeyCapture lists together with that session's grabs. type pushes every key into every
 * mailbox, taking the capture mutex and then the mailbox mutex, while a session's wait drains its
 * own mailbox and reports quit, wake or the next key. Sessions register in open, leave through
 * close in their destructor, and grab checks overlap against the others. Test hooks can stall open
 * or the hand-over of a key, each with a counter that the matching wait_until call watches.
 */
#include "platform/fake/fake_key_capture.hpp"

#include <algorithm>
#include <chrono>

namespace pebblewick::fake {

struct FakeKeyCapture::Mailbox {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<platform::KeyRecord> keys;
    // Set by post_quit and never cleared, so every later wait returns quit.
    bool quit = false;
    // One-shot flag: wait clears it when it reports the wake.
    bool woken = false;
};

namespace {

class FakeWaker final : public platform::KeyCaptureWaker {
  public:
    explicit FakeWaker(std::shared_ptr<FakeKeyCapture::Mailbox> mailbox) : m_mailbox(std::move(mailbox)) {}

    [[nodiscard]] Result<void> post_quit() override {
        std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->quit = true;
        m_mailbox->changed.notify_all();
        return {};
    }

    [[nodiscard]] Result<void> post_wake() override {
        std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->woken = true;
        m_mailbox->changed.notify_all();
        return {};
    }

  private:
    std::shared_ptr<FakeKeyCapture::Mailbox> m_mailbox;
};

bool grabbed_by(const platform::KeyGrabs& grabs, const platform::KeyRecord& key) {
    // Releases and modifier keys are never swallowed, matching a grab that is given back right
    // after the press.
    if (!key.down || key.modifier) {
        return false;
    }
    // An empty name matches no listed name. Slash counts only without Shift, so Shift plus slash
    // reaches the focused program even while slash is grabbed.
    return (!key.name.empty() &&
            std::find(grabs.names.begin(), grabs.names.end(), key.name) != grabs.names.end()) ||
           (key.escape && grabs.escape) || (key.slash && grabs.slash && !key.shift);
}

bool overlaps(const platform::KeyGrabs& left, const platform::KeyGrabs& right) {
    // Slash overlaps regardless of Shift, and names compare as exact strings.
    return (left.escape && right.escape) || (left.slash && right.slash) ||
           std::any_of(left.names.begin(), left.names.end(), [&right](const std::string& name) {
               return std::find(right.names.begin(), right.names.end(), name) != right.names.end();
           });
}

} // namespace

class FakeKeyCaptureSession final : public platform::KeyCaptureSession {
  public:
    FakeKeyCaptureSession(FakeKeyCapture& capture, std::shared_ptr<FakeKeyCapture::Mailbox> mailbox)
        : m_capture(capture), m_mailbox(std::move(mailbox)), m_waker(std::make_shared<FakeWaker>(m_mailbox)) {
    }
    FakeKeyCaptureSession(const FakeKeyCaptureSession&) = delete;
    FakeKeyCaptureSession& operator=(const FakeKeyCaptureSession&) = delete;
    // Removing the entry here is what lets open_sessions fall and wait_until_all_closed return.
    ~FakeKeyCaptureSession() override { m_capture.close(*m_mailbox); }

    [[nodiscard]] std::shared_ptr<platform::KeyCaptureWaker> waker() override { return m_waker; }
    [[nodiscard]] Result<void> grab(const platform::KeyGrabs& grabs) override {
        return m_capture.grab(*m_mailbox, grabs);
    }

    [[nodiscard]] Result<platform::KeyCaptureEvent> wait() override {
        std::unique_lock lock(m_mailbox->mutex);
        m_mailbox->changed.wait(
            lock, [this] { return m_mailbox->quit || m_mailbox->woken || !m_mailbox->keys.empty(); });
        // Quit comes before a pending wake, and a wake before queued keys.
        if (m_mailbox->quit) {
            return platform::KeyCaptureEvent(platform::KeyCaptureQuit{});
        }
        if (std::exchange(m_mailbox->woken, false)) {
            return platform::KeyCaptureEvent(platform::KeyCaptureWoken{});
        }
        auto key = std::move(m_mailbox->keys.front());
        m_mailbox->keys.pop_front();
        // Unlocked before delivery_point takes the capture mutex; type takes that mutex first and
        // the mailbox mutex second, so holding them in the other order could deadlock.
        lock.unlock();
        m_capture.delivery_point();
        return platform::KeyCaptureEvent(std::move(key));
    }

    [[nodiscard]] Result<std::optional<std::uint64_t>> active_window() override {
        return m_capture.active_window();
    }

  private:
    FakeKeyCapture& m_capture;
    std::shared_ptr<FakeKeyCapture::Mailbox> m_mailbox;
    std::shared_ptr<FakeWaker> m_waker;
};

Result<std::unique_ptr<platform::KeyCaptureSession>> FakeKeyCapture::open() {
    if (m_log.should_fail("key capture open")) {
        return error("key capture open failed");
    }
    auto mailbox = std::make_shared<Mailbox>();
    {
        std::unique_lock lock(m_mutex);
        // The count lets wait_until_open_held see this open parked; the entry is added only
        // afterwards, so keys typed while held never reach this session.
        if (m_opens_held) {
            ++m_held_opens;
            m_open_hold_changed.notify_all();
            m_open_hold_changed.wait(lock, [this] { return !m_opens_held; });
            --m_held_opens;
        }
        m_sessions.push_back({mailbox, {}});
    }
    return std::unique_ptr<platform::KeyCaptureSession>(
        std::make_unique<FakeKeyCaptureSession>(*this, mailbox));
}

bool FakeKeyCapture::type(const platform::KeyRecord& key) {
    std::lock_guard lock(m_mutex);
    bool swallowed = false;
    for (auto& session : m_sessions) {
        // Once one session swallowed the key, later grabs are not checked, yet every session still
        // gets the key in its mailbox.
        swallowed = swallowed || grabbed_by(session.grabs, key);
        std::lock_guard mailbox_lock(session.mailbox->mutex);
        session.mailbox->keys.push_back(key);
        session.mailbox->changed.notify_all();
    }
    if (!swallowed) {
        m_focused_program_keys.push_back(key);
    }
    return !swallowed;
}

std::vector<platform::KeyRecord> FakeKeyCapture::focused_program_keys() const {
    std::lock_guard lock(m_mutex);
    return m_focused_program_keys;
}

int FakeKeyCapture::open_sessions() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_sessions.size());
}

bool FakeKeyCapture::wait_until_all_closed() const {
    std::unique_lock lock(m_mutex);
    return m_closed.wait_for(lock, std::chrono::seconds(1), [this] { return m_sessions.empty(); });
}

std::vector<platform::KeyGrabs> FakeKeyCapture::grabs() const {
    std::lock_guard lock(m_mutex);
    std::vector<platform::KeyGrabs> all;
    for (const auto& session : m_sessions) {
        // Sessions that never grabbed, or grabbed nothing, hold the default KeyGrabs and are left
        // out.
        if (session.grabs != platform::KeyGrabs{}) {
            all.push_back(session.grabs);
        }
    }
    return all;
}

void FakeKeyCapture::set_active_window(std::optional<std::uint64_t> window) {
    std::lock_guard lock(m_mutex);
    m_active_window = window;
}

void FakeKeyCapture::pause_deliveries() {
    std::lock_guard lock(m_mutex);
    m_deliveries_paused = true;
}

bool FakeKeyCapture::wait_until_delivery_paused() const {
    std::unique_lock lock(m_mutex);
    return m_delivery_changed.wait_for(lock, std::chrono::seconds(1),
                                       [this] { return m_paused_deliveries > 0; });
}

void FakeKeyCapture::resume_deliveries() {
    std::lock_guard lock(m_mutex);
    m_deliveries_paused = false;
    m_delivery_changed.notify_all();
}

void FakeKeyCapture::hold_opens() {
    std::lock_guard lock(m_mutex);
    m_opens_held = true;
}

bool FakeKeyCapture::wait_until_open_held() const {
    std::unique_lock lock(m_mutex);
    return m_open_hold_changed.wait_for(lock, std::chrono::seconds(1), [this] { return m_held_opens > 0; });
}

void FakeKeyCapture::release_opens() {
    std::lock_guard lock(m_mutex);
    m_opens_held = false;
    m_open_hold_changed.notify_all();
}

void FakeKeyCapture::delivery_point() {
    std::unique_lock lock(m_mutex);
    if (!m_deliveries_paused) {
        return;
    }
    // Counted so wait_until_delivery_paused can tell that a session is stuck here with a key in
    // hand.
    ++m_paused_deliveries;
    m_delivery_changed.notify_all();
    m_delivery_changed.wait(lock, [this] { return !m_deliveries_paused; });
    --m_paused_deliveries;
}

Result<void> FakeKeyCapture::grab(const Mailbox& owner, const platform::KeyGrabs& grabs) {
    std::lock_guard lock(m_mutex);
    // Overlap is checked against every other session before anything changes, so a refused grab
    // keeps this session's previous grabs; an accepted set replaces the old one rather than adding
    // to it.
    for (const auto& session : m_sessions) {
        if (session.mailbox.get() != &owner && overlaps(session.grabs, grabs)) {
            return error("keys held by another program");
        }
    }
    for (auto& session : m_sessions) {
        if (session.mailbox.get() == &owner) {
            session.grabs = grabs;
        }
    }
    return {};
}

void FakeKeyCapture::close(const Mailbox& owner) {
    std::lock_guard lock(m_mutex);
    // Matched by mailbox address, which is unique to each session.
    m_sessions.remove_if([&owner](const SessionEntry& session) { return session.mailbox.get() == &owner; });
    m_closed.notify_all();
}

std::optional<std::uint64_t> FakeKeyCapture::active_window() const {
    std::lock_guard lock(m_mutex);
    return m_active_window;
}

} // namespace pebblewick::fake
