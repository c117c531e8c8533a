#include "platform/gtk/key_capture_x11.hpp"

#include "platform/gtk/eventfd_waker.hpp"
#include "platform/gtk/xkb_key_position.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <array>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace pebblewick::gtk {
namespace {

constexpr std::size_t keycode_count = 256;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct KeyGrab {
    KeyCode keycode;
    unsigned modifiers;
};

// Every combination of the lock modifiers, so a grab holds whatever locks are on.
std::vector<unsigned> lock_variants(Display* display, bool with_shift) {
    std::vector<unsigned> masks{LockMask};
    for (const KeySym lock : {KeySym{XK_Num_Lock}, KeySym{XK_Scroll_Lock}}) {
        const unsigned mask = XkbKeysymToModifiers(display, lock);
        if (mask != 0 && mask != LockMask) {
            masks.push_back(mask);
        }
    }
    if (with_shift) {
        masks.push_back(ShiftMask);
    }
    std::vector<unsigned> variants{0};
    for (const unsigned mask : masks) {
        const auto count = variants.size();
        for (std::size_t index = 0; index < count; ++index) {
            if ((variants[index] & mask) == 0) {
                variants.push_back(variants[index] | mask);
            }
        }
    }
    return variants;
}

class X11KeyCaptureSession final : public platform::KeyCaptureSession {
  public:
    X11KeyCaptureSession(DisplayPtr display, int xi_opcode, std::shared_ptr<EventFdWaker> waker)
        : m_display(std::move(display)), m_root(DefaultRootWindow(m_display.get())), m_xi_opcode(xi_opcode),
          m_waker(std::move(waker)) {}

    [[nodiscard]] Result<void> start() {
        Display* display = m_display.get();
        std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
        XISetMask(bits.data(), XI_RawKeyPress);
        XISetMask(bits.data(), XI_RawKeyRelease);
        XIEventMask mask{
            .deviceid = XIAllMasterDevices, .mask_len = static_cast<int>(bits.size()), .mask = bits.data()};
        if (XISelectEvents(display, m_root, &mask, 1) != Success) {
            return error("XInput2 raw key events are not available");
        }
        if (auto named = read_key_positions(); !named.ok()) {
            return named;
        }
        std::array<char, 32> held{};
        XQueryKeymap(display, held.data());
        for (std::size_t keycode = 0; keycode < keycode_count; ++keycode) {
            m_held[keycode] = (static_cast<unsigned char>(held[keycode / 8]) >> (keycode % 8)) & 1U;
        }
        // Without it, a held key's repeats would come as release and press pairs.
        XkbSetDetectableAutoRepeat(display, True, nullptr);
        XSync(display, False);
        return {};
    }

    ~X11KeyCaptureSession() override = default;

    [[nodiscard]] std::shared_ptr<platform::KeyCaptureWaker> waker() override { return m_waker; }

    [[nodiscard]] Result<void> grab(const platform::KeyGrabs& grabs) override {
        if (m_complete && grabs == m_wanted) {
            return {};
        }
        auto* connection = XGetXCBConnection(m_display.get());
        const auto root = static_cast<xcb_window_t>(m_root);
        for (const auto& held : m_grabbed) {
            xcb_ungrab_key(connection, held.keycode, root, static_cast<std::uint16_t>(held.modifiers));
        }
        m_grabbed.clear();
        std::vector<xcb_void_cookie_t> cookies;
        const auto take = [&](KeyCode keycode, bool with_shift) {
            for (const unsigned modifiers : lock_variants(m_display.get(), with_shift)) {
                m_grabbed.push_back({keycode, modifiers});
                cookies.push_back(xcb_grab_key_checked(connection, 0, root,
                                                       static_cast<std::uint16_t>(modifiers), keycode,
                                                       // Frozen until given back: a key pressed in the
                                                       // meantime then goes where it would have gone.
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
            }
        };
        for (const auto& name : grabs.names) {
            if (const auto keycode = keycode_named(name); keycode != 0) {
                take(keycode, true);
            }
        }
        if (grabs.escape && m_escape != 0) {
            take(m_escape, true);
        }
        if (grabs.slash && m_slash != 0) {
            take(m_slash, false);
        }
        std::string refused;
        for (std::size_t index = 0; index < cookies.size(); ++index) {
            if (xcb_generic_error_t* failure = xcb_request_check(connection, cookies[index])) {
                refused += (refused.empty() ? "" : ", ") + std::to_string(m_grabbed[index].keycode);
                std::free(failure);
            }
        }
        xcb_flush(connection);
        m_wanted = grabs;
        m_complete = refused.empty();
        if (!m_complete) {
            return error("keys held by another program (keycodes " + refused + ")");
        }
        return {};
    }

    [[nodiscard]] Result<platform::KeyCaptureEvent> wait() override {
        Display* display = m_display.get();
        while (true) {
            if (m_waker->quit_posted()) {
                return platform::KeyCaptureEvent(platform::KeyCaptureQuit{});
            }
            if (m_waker->take_wake()) {
                return platform::KeyCaptureEvent(platform::KeyCaptureWoken{});
            }
            while (XPending(display) > 0) {
                if (auto key = next_key(); key.has_value()) {
                    return platform::KeyCaptureEvent(std::move(*key));
                }
            }
            std::array<pollfd, 2> watched{
                {{.fd = m_waker->fd(), .events = POLLIN, .revents = 0},
                 {.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0}}};
            if (::poll(watched.data(), watched.size(), -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return error(std::string("poll: ") + std::strerror(errno));
            }
            if (watched[0].revents != 0) {
                m_waker->drain();
            }
            if ((watched[1].revents & (POLLERR | POLLHUP)) != 0) {
                return error("the X connection of the game keys closed");
            }
        }
    }

    [[nodiscard]] Result<std::optional<std::uint64_t>> active_window() override {
        Display* display = m_display.get();
        const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, m_root, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &remaining, &data) != Success) {
            return error("the active window cannot be read");
        }
        std::optional<std::uint64_t> active;
        if (data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
            const auto window = *reinterpret_cast<const unsigned long*>(data);
            if (window != 0) {
                active = window;
            }
        }
        if (data != nullptr) {
            XFree(data);
        }
        return active;
    }

  private:
    Result<void> read_key_positions() {
        Display* display = m_display.get();
        XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
        if (keyboard == nullptr) {
            return error("the keyboard's key names cannot be read");
        }
        const bool named = XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success &&
                           keyboard->names != nullptr && keyboard->names->keys != nullptr;
        if (named) {
            for (int keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
                const char* name = keyboard->names->keys[keycode].name;
                const auto index = static_cast<std::size_t>(keycode);
                m_positions[index] = key_position(std::string(name, ::strnlen(name, XkbKeyNameLength)));
                m_escape = m_positions[index].escape ? static_cast<KeyCode>(keycode) : m_escape;
                m_slash = m_positions[index].slash ? static_cast<KeyCode>(keycode) : m_slash;
            }
        }
        XkbFreeKeyboard(keyboard, 0, True);
        if (!named) {
            return error("the keyboard's key names cannot be read");
        }
        return {};
    }

    [[nodiscard]] KeyCode keycode_named(const std::string& name) const {
        for (std::size_t keycode = 0; keycode < keycode_count; ++keycode) {
            if (m_positions[keycode].web_code == name) {
                return static_cast<KeyCode>(keycode);
            }
        }
        return 0;
    }

    // The next raw key change among the queued events, if one is queued.
    std::optional<platform::KeyRecord> next_key() {
        Display* display = m_display.get();
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress || event.type == KeyRelease) {
            // Only a grab of this session sends it core key events. While the session holds the
            // keyboard the server leaves out its raw events (a quick release can come before the
            // grab is given back), so the grab's own key events stand in for them; a change that
            // arrives both ways is decided twice, which changes nothing the second time.
            if (event.type == KeyPress) {
                // The press activated one of the grabs: the keyboard would stay with this session
                // until the key's release and hide every other key from the focused program.
                XUngrabKeyboard(display, CurrentTime);
                XFlush(display);
            }
            return record(event.xkey.keycode, event.type == KeyPress);
        }
        if (event.type != GenericEvent || event.xcookie.extension != m_xi_opcode ||
            !XGetEventData(display, &event.xcookie)) {
            return std::nullopt;
        }
        const int kind = event.xcookie.evtype;
        const int keycode = static_cast<const XIRawEvent*>(event.xcookie.data)->detail;
        XFreeEventData(display, &event.xcookie);
        if ((kind != XI_RawKeyPress && kind != XI_RawKeyRelease) || keycode < 0 ||
            static_cast<std::size_t>(keycode) >= keycode_count) {
            return std::nullopt;
        }
        return record(static_cast<std::size_t>(keycode), kind == XI_RawKeyPress);
    }

    platform::KeyRecord record(std::size_t keycode, bool down) {
        m_held[keycode] = down;
        bool modifier = false;
        bool shift = false;
        for (std::size_t other = 0; other < keycode_count; ++other) {
            if (m_held[other]) {
                modifier = modifier || m_positions[other].modifier;
                shift = shift || m_positions[other].shift;
            }
        }
        const auto& position = m_positions[keycode];
        return platform::KeyRecord{
            .name = position.web_code,
            .down = down,
            .escape = position.escape,
            .slash = position.slash,
            .modifier = modifier,
            .shift = shift,
        };
    }

    DisplayPtr m_display;
    ::Window m_root;
    int m_xi_opcode;
    std::shared_ptr<EventFdWaker> m_waker;
    std::array<KeyPosition, keycode_count> m_positions{};
    KeyCode m_escape = 0;
    KeyCode m_slash = 0;
    // Which keys are down, as the raw events tell.
    std::bitset<keycode_count> m_held;
    platform::KeyGrabs m_wanted;
    bool m_complete = true;
    std::vector<KeyGrab> m_grabbed;
};

} // namespace

Result<std::unique_ptr<platform::KeyCaptureSession>> X11KeyCapture::open() {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return error("the X display cannot be opened for the game keys");
    }
    int opcode = 0;
    int first_event = 0;
    int first_error = 0;
    if (!XQueryExtension(display.get(), "XInputExtension", &opcode, &first_event, &first_error)) {
        return error("the X server has no XInput extension");
    }
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(display.get(), &major, &minor) != Success) {
        return error("the X server has no XInput 2.2");
    }
    auto waker = EventFdWaker::create();
    if (!waker.ok()) {
        return waker.error();
    }
    auto session =
        std::make_unique<X11KeyCaptureSession>(std::move(display), opcode, std::move(waker).value());
    if (auto started = session->start(); !started.ok()) {
        return started.error();
    }
    return std::unique_ptr<platform::KeyCaptureSession>(std::move(session));
}

} // namespace pebblewick::gtk
