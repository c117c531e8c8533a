#pragma once

#include "support/result.hpp"

#include <cstdint>
#include <memory>
#include <variant>

namespace pebblewick::platform {

enum class PointerAction : std::uint8_t { move, press, release };

// The left button going down or up, or the pointer moving, at the cursor's position in screen
// pixels.
struct PointerRecord {
    PointerAction action = PointerAction::move;
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const PointerRecord&, const PointerRecord&) = default;
};

struct DragHookQuit {};
using DragHookEvent = std::variant<PointerRecord, DragHookQuit>;

// Posts to a hook's loop from any thread. Posting after the loop ended does nothing harmful.
class DragHookWaker {
  public:
    virtual ~DragHookWaker() = default;
    // Every later wait answers quit.
    [[nodiscard]] virtual Result<void> post_quit() = 0;
};

// One hook's own connection to the mouse. Every left press of the desktop reaches it first and
// waits for its answer; the moves and the release that follow a taken press reach it too, and
// no other program. Used by the thread that opened it, except for its waker; closing it ends the
// hook.
class DragHookSession {
  public:
    virtual ~DragHookSession() = default;

    [[nodiscard]] virtual std::shared_ptr<DragHookWaker> waker() = 0;
    // Blocks until the pointer does something the hook sees or a quit is posted; a pending quit
    // comes first.
    [[nodiscard]] virtual Result<DragHookEvent> wait() = 0;
    // Where the press or release last returned by wait goes: to no other program (true), or on
    // as if there were no hook (false). The desktop's pointer stands still from a press until
    // this answer. A release can only be answered with true: it comes here only after a taken
    // press, and the program below never saw that press.
    [[nodiscard]] virtual Result<void> answer(bool swallow) = 0;
};

class DragHook {
  public:
    virtual ~DragHook() = default;
    // Callable from any thread; the session belongs to the calling thread. Fails when another
    // program holds the left button.
    [[nodiscard]] virtual Result<std::unique_ptr<DragHookSession>> open() = 0;
};

} // namespace pebblewick::platform
