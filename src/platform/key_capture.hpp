#pragma once

#include "support/result.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pebblewick::platform {

// One key going down or up, named by where it sits on the keyboard, so the same key has the
// same name under every layout and whatever the state of Num Lock.
struct KeyRecord {
    // The web platform's code of the key ("KeyZ", "Numpad8", "ArrowUp"); empty for a key that
    // play cannot bind.
    std::string name;
    bool down = false;
    bool escape = false;
    // The key that carries "/" on a US layout, in the main block (not the number pad's "/").
    bool slash = false;
    // Ctrl, Alt or a Super (Windows) key is held. Shift does not count.
    bool modifier = false;
    bool shift = false;
};

// The keys a capture takes away from every other program: pressed alone or with Shift (the slash
// key alone only), they reach the capture and nothing else.
struct KeyGrabs {
    std::vector<std::string> names;
    bool escape = false;
    bool slash = false;

    friend bool operator==(const KeyGrabs&, const KeyGrabs&) = default;
};

// Posts to a capture's loop from any thread. Posting after the loop ended does nothing harmful.
class KeyCaptureWaker {
  public:
    virtual ~KeyCaptureWaker() = default;
    // Every later wait answers quit.
    [[nodiscard]] virtual Result<void> post_quit() = 0;
    // The next wait answers woken (unless a quit is pending).
    [[nodiscard]] virtual Result<void> post_wake() = 0;
};

struct KeyCaptureWoken {};
struct KeyCaptureQuit {};
using KeyCaptureEvent = std::variant<KeyRecord, KeyCaptureWoken, KeyCaptureQuit>;

// One capture's own connection to the keyboard. It sees every key of the desktop, whoever has
// the focus. Used by the thread that opened it, except for its waker; closing it drops its grabs.
class KeyCaptureSession {
  public:
    virtual ~KeyCaptureSession() = default;

    [[nodiscard]] virtual std::shared_ptr<KeyCaptureWaker> waker() = 0;
    // Replaces the grabs. Fails when another program holds one of the keys; the keys that could
    // be taken stay taken.
    [[nodiscard]] virtual Result<void> grab(const KeyGrabs& grabs) = 0;
    // Blocks until a key changes state or something is posted; a pending quit comes first.
    [[nodiscard]] virtual Result<KeyCaptureEvent> wait() = 0;
    // The window in front on the desktop, none when no window is.
    [[nodiscard]] virtual Result<std::optional<std::uint64_t>> active_window() = 0;
};

class KeyCapture {
  public:
    virtual ~KeyCapture() = default;
    // Callable from any thread; the session belongs to the calling thread.
    [[nodiscard]] virtual Result<std::unique_ptr<KeyCaptureSession>> open() = 0;
};

} // namespace pebblewick::platform
