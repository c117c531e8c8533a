/*
 * Opens a drag-hook session on an XCB connection of its own. open picks the DISPLAY's screen and
 * grabs the left button on that screen's root in synchronous pointer mode, then pairs the
 * connection with an eventfd waker. The session's wait hands out left-button presses and releases
 * and pointer motions as PointerRecords, or a quit once one is posted. After a press the pointer
 * stays frozen until answer tells the server to keep the grab or to replay the press. The waker
 * lets another thread break into the blocking poll.
 */
#include "platform/gtk/drag_hook_x11.hpp"

#include "platform/gtk/eventfd_waker.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <xcb/xcb.h>

namespace pebblewick::gtk {
namespace {

// Button 1 in X's numbering.
constexpr xcb_button_t left_button = 1;

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using ConnectionPtr = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
using EventPtr = std::unique_ptr<xcb_generic_event_t, FreeDeleter>;

// The pointer event a hook cares about, if `event` is one.
std::optional<platform::PointerRecord> pointer_record(const xcb_generic_event_t& event) {
    // The top bit of response_type marks events sent with SendEvent; masking it treats them like
    // any other event.
    switch (event.response_type & ~0x80) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
        // Presses and releases of other buttons give no record.
        if (button.detail != left_button) {
            return std::nullopt;
        }
        return platform::PointerRecord{
            .action = (event.response_type & ~0x80) == XCB_BUTTON_PRESS ? platform::PointerAction::press
                                                                        : platform::PointerAction::release,
            .x = button.root_x,
            .y = button.root_y,
        };
    }
    case XCB_MOTION_NOTIFY: {
        const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        // Motion has no button filter: every motion that arrives becomes a move.
        return platform::PointerRecord{
            .action = platform::PointerAction::move, .x = motion.root_x, .y = motion.root_y};
    }
    default:
        return std::nullopt;
    }
}

class X11DragHookSession final : public platform::DragHookSession {
  public:
    X11DragHookSession(ConnectionPtr connection, std::shared_ptr<EventFdWaker> waker)
        : m_connection(std::move(connection)), m_waker(std::move(waker)) {}

    [[nodiscard]] std::shared_ptr<platform::DragHookWaker> waker() override { return m_waker; }

    // Each pass checks for quit, then drains the whole event queue and returns the first pointer
    // record while dropping other events, then checks the connection, and then blocks on both
    // descriptors with no timeout. A plain wake only drains the eventfd and loops, so wait returns
    // only for a quit, a record or an error.
    [[nodiscard]] Result<platform::DragHookEvent> wait() override {
        xcb_connection_t* connection = m_connection.get();
        while (true) {
            if (m_waker->quit_posted()) {
                return platform::DragHookEvent(platform::DragHookQuit{});
            }
            while (const EventPtr event{xcb_poll_for_event(connection)}) {
                if (const auto record = pointer_record(*event)) {
                    // The flag is set only when the returned record is a press, which is the one
                    // case answer must release; any other record clears it.
                    m_frozen = record->action == platform::PointerAction::press;
                    return platform::DragHookEvent(*record);
                }
            }
            // xcb_poll_for_event returns null both for an empty queue and for a broken connection,
            // so the connection is checked here before blocking.
            if (xcb_connection_has_error(connection) != 0) {
                return error("the X connection of the character drag closed");
            }
            std::array<pollfd, 2> watched{
                {{.fd = m_waker->fd(), .events = POLLIN, .revents = 0},
                 {.fd = xcb_get_file_descriptor(connection), .events = POLLIN, .revents = 0}}};
            // After EINTR the loop starts again from the quit check.
            if (::poll(watched.data(), watched.size(), -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return error(std::string("poll: ") + std::strerror(errno));
            }
            // Only the waker's descriptor needs reading here; X data is read by xcb_poll_for_event
            // on the next pass.
            if (watched[0].revents != 0) {
                m_waker->drain();
            }
        }
    }

    [[nodiscard]] Result<void> answer(bool swallow) override {
        // Only a press froze the pointer; a release ends the grab by itself.
        if (!std::exchange(m_frozen, false)) {
            return {};
        }
        // AsyncPointer thaws the pointer and keeps the grab, so the rest of the drag comes here.
        // ReplayPointer sends the press on as if there had been no grab.
        xcb_allow_events(m_connection.get(), swallow ? XCB_ALLOW_ASYNC_POINTER : XCB_ALLOW_REPLAY_POINTER,
                         XCB_CURRENT_TIME);
        // xcb_flush returns a value of 0 or less when the connection has failed.
        if (xcb_flush(m_connection.get()) <= 0) {
            return error("the X connection of the character drag closed");
        }
        return {};
    }

  private:
    ConnectionPtr m_connection;
    std::shared_ptr<EventFdWaker> m_waker;
    // The last press froze the pointer and waits for its answer.
    bool m_frozen = false;
};

} // namespace

Result<std::unique_ptr<platform::DragHookSession>> X11DragHook::open() {
    int screen_number = 0;
    ConnectionPtr connection(xcb_connect(nullptr, &screen_number));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return error("the X display cannot be opened for the character drag");
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // Walks to the screen the DISPLAY names: ":0.1" gives screen_number 1, so one screen is
    // skipped.
    for (int skipped = 0; skipped < screen_number && screens.rem > 0; ++skipped) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return error("the X display has no screen for the character drag");
    }
    const auto mask = static_cast<std::uint16_t>(XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                                 XCB_EVENT_MASK_POINTER_MOTION);
    // owner_events is off, the pointer freezes on each press while the keyboard does not, there is
    // no confine window or cursor, and the grab applies under any modifiers.
    const auto grabbed =
        xcb_grab_button_checked(connection.get(), 0, screens.data->root, mask, XCB_GRAB_MODE_SYNC,
                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, left_button, XCB_MOD_MASK_ANY);
    // A checked request waits for the reply, so a conflicting grab shows up here and not as a
    // later asynchronous error.
    if (xcb_generic_error_t* failure = xcb_request_check(connection.get(), grabbed)) {
        std::free(failure);
        return error("the left mouse button is held by another program");
    }
    // On this failure the ConnectionPtr disconnects, which also lets go of the grab.
    auto waker = EventFdWaker::create();
    if (!waker.ok()) {
        return waker.error();
    }
    return std::unique_ptr<platform::DragHookSession>(
        std::make_unique<X11DragHookSession>(std::move(connection), std::move(waker).value()));
}

} // namespace pebblewick::gtk
