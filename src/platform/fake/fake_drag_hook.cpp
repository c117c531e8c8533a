/*
 * Simulates the left mouse button under a single drag hook session, with the fake hook, each
 * session and its waker sharing one mutex-guarded Desk through shared pointers. A test thread
 * calls press, move or release. If the open session should see the record, it is queued and the
 * call blocks until the session's wait and answer calls have dealt with it, the session closes, or
 * two seconds pass. Anything not meant for the session lands in the below list instead. Session
 * numbers only grow, so a quit posted for a closed session never reaches a later one.
 */
#include "platform/fake/fake_drag_hook.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <set>

namespace pebblewick::fake {

struct FakeDragHook::Desk {
    std::mutex mutex;
    std::condition_variable changed;
    // The open session's number, 0 when none is open.
    std::uint64_t open_session = 0;
    // Numbers are handed out as ++last_session, so the first session is 1 and 0 stays free to mean
    // none.
    std::uint64_t last_session = 0;
    // Numbers of sessions whose waker posted quit; entries are never erased, which stays correct
    // because numbers are never reused.
    std::set<std::uint64_t> quit_posted;
    bool held_elsewhere = false;
    std::deque<platform::PointerRecord> queue;
    // The session returned a record from wait and has not yet come back or answered.
    bool in_hand = false;
    // A press waits for the session's answer; the pointer stands still meanwhile.
    bool awaiting_answer = false;
    // Empty until the session answers the current press; deliver reads a missing answer as false.
    std::optional<bool> answer;
    // A taken press holds the pointer for the session until the release.
    bool taken = false;
    // Records given to the program below, in delivery order, copied out by below().
    std::vector<platform::PointerRecord> below;
};

namespace {

// Upper bound on how long deliver and wait_until_closed block, so a session that never answers
// cannot hang a test.
constexpr auto patience = std::chrono::seconds(2);

class FakeDragWaker final : public platform::DragHookWaker {
  public:
    FakeDragWaker(std::shared_ptr<FakeDragHook::Desk> desk, std::uint64_t session)
        : m_desk(std::move(desk)), m_session(session) {}

    [[nodiscard]] Result<void> post_quit() override {
        const std::lock_guard lock(m_desk->mutex);
        m_desk->quit_posted.insert(m_session);
        m_desk->changed.notify_all();
        return {};
    }

  private:
    std::shared_ptr<FakeDragHook::Desk> m_desk;
    std::uint64_t m_session;
};

class FakeDragHookSession final : public platform::DragHookSession {
  public:
    FakeDragHookSession(std::shared_ptr<FakeDragHook::Desk> desk, std::uint64_t session)
        : m_desk(std::move(desk)), m_session(session),
          m_waker(std::make_shared<FakeDragWaker>(m_desk, session)) {}
    FakeDragHookSession(const FakeDragHookSession&) = delete;
    FakeDragHookSession& operator=(const FakeDragHookSession&) = delete;

    // Closing frees the desk for the next open and drops unread records; the notify wakes a
    // deliver waiting on this session, whose predicate then sees open_session changed, and that
    // deliver clears awaiting_answer itself.
    ~FakeDragHookSession() override {
        const std::lock_guard lock(m_desk->mutex);
        m_desk->open_session = 0;
        m_desk->queue.clear();
        m_desk->in_hand = false;
        m_desk->taken = false;
        m_desk->changed.notify_all();
    }

    [[nodiscard]] std::shared_ptr<platform::DragHookWaker> waker() override { return m_waker; }

    [[nodiscard]] Result<platform::DragHookEvent> wait() override {
        std::unique_lock lock(m_desk->mutex);
        // Coming back to wait means the previous record is finished, which is how moves and
        // releases complete without an answer; the notify lets a blocked deliver see that.
        m_desk->in_hand = false;
        m_desk->changed.notify_all();
        m_desk->changed.wait(lock, [this] { return quit() || !m_desk->queue.empty(); });
        // Quit wins over queued records, which stay unread until the session closes and clears
        // them.
        if (quit()) {
            return platform::DragHookEvent(platform::DragHookQuit{});
        }
        const auto pointer = m_desk->queue.front();
        m_desk->queue.pop_front();
        m_desk->in_hand = true;
        return platform::DragHookEvent(pointer);
    }

    [[nodiscard]] Result<void> answer(bool swallow) override {
        const std::lock_guard lock(m_desk->mutex);
        // An answer to a move or release, or one arriving after deliver stopped waiting, is
        // dropped; only a press still waiting stores it.
        if (m_desk->awaiting_answer) {
            m_desk->awaiting_answer = false;
            m_desk->answer = swallow;
        }
        m_desk->in_hand = false;
        m_desk->changed.notify_all();
        return {};
    }

  private:
    [[nodiscard]] bool quit() const { return m_desk->quit_posted.contains(m_session); }

    std::shared_ptr<FakeDragHook::Desk> m_desk;
    std::uint64_t m_session;
    std::shared_ptr<FakeDragWaker> m_waker;
};

} // namespace

FakeDragHook::FakeDragHook(FakeLog& log) : m_log(log), m_desk(std::make_shared<Desk>()) {}

Result<std::unique_ptr<platform::DragHookSession>> FakeDragHook::open() {
    if (m_log.should_fail("drag hook open")) {
        return error("drag hook open failed");
    }
    const std::lock_guard lock(m_desk->mutex);
    // Only one session may be open at a time; hold_elsewhere blocks new opens but leaves an
    // already open session alone.
    if (m_desk->held_elsewhere || m_desk->open_session != 0) {
        return error("the left mouse button is held by another program");
    }
    m_desk->open_session = ++m_desk->last_session;
    return std::unique_ptr<platform::DragHookSession>(
        std::make_unique<FakeDragHookSession>(m_desk, m_desk->open_session));
}

bool FakeDragHook::press(std::int32_t x, std::int32_t y) {
    return deliver({.action = platform::PointerAction::press, .x = x, .y = y});
}

bool FakeDragHook::move(std::int32_t x, std::int32_t y) {
    return deliver({.action = platform::PointerAction::move, .x = x, .y = y});
}

bool FakeDragHook::release(std::int32_t x, std::int32_t y) {
    return deliver({.action = platform::PointerAction::release, .x = x, .y = y});
}

bool FakeDragHook::deliver(platform::PointerRecord pointer) {
    std::unique_lock lock(m_desk->mutex);
    const auto session = m_desk->open_session;
    const bool press = pointer.action == platform::PointerAction::press;
    // Presses reach the session only while nothing is taken, moves and releases only while a taken
    // press holds the pointer. For example, with a session open and nothing taken, press(5, 5) is
    // queued for it but move(6, 6) goes straight to below and returns true.
    const bool to_session = session != 0 && (press ? !m_desk->taken : m_desk->taken);
    if (!to_session) {
        m_desk->below.push_back(pointer);
        return true;
    }
    m_desk->queue.push_back(pointer);
    if (press) {
        m_desk->awaiting_answer = true;
        m_desk->answer.reset();
    }
    // Clearing taken before waiting means the press after this release is offered to the session
    // again.
    if (pointer.action == platform::PointerAction::release) {
        m_desk->taken = false;
    }
    m_desk->changed.notify_all();
    // Ends once the session closed, or emptied the queue and stopped holding a record; on timeout
    // it goes on with whatever state there is.
    m_desk->changed.wait_for(lock, patience, [this, session] {
        return m_desk->open_session != session || (m_desk->queue.empty() && !m_desk->in_hand);
    });
    // Moves and releases sent to the session never reach the program below.
    if (!press) {
        return false;
    }
    // Cleared here so an answer arriving later is not stored for this press.
    m_desk->awaiting_answer = false;
    // A session that closes before it answers lets the press go on, as a closed X connection
    // releases its frozen grab.
    if (m_desk->open_session == session && m_desk->answer.value_or(false)) {
        m_desk->taken = true;
        return false;
    }
    // A timeout with no answer, a false answer or a closed session all end here, so the press
    // passes below.
    m_desk->below.push_back(pointer);
    return true;
}

std::vector<platform::PointerRecord> FakeDragHook::below() const {
    const std::lock_guard lock(m_desk->mutex);
    return m_desk->below;
}

bool FakeDragHook::session_open() const {
    const std::lock_guard lock(m_desk->mutex);
    return m_desk->open_session != 0;
}

// Returns false when two seconds pass with a session still open.
bool FakeDragHook::wait_until_closed() const {
    std::unique_lock lock(m_desk->mutex);
    return m_desk->changed.wait_for(lock, patience, [this] { return m_desk->open_session == 0; });
}

void FakeDragHook::hold_elsewhere(bool held) {
    const std::lock_guard lock(m_desk->mutex);
    m_desk->held_elsewhere = held;
}

} // namespace pebblewick::fake
