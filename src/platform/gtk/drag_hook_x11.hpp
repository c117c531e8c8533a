#pragma once

#include "platform/drag_hook.hpp"

namespace pebblewick::gtk {

// Each session is its own XCB connection with a synchronous passive grab of the left button, with
// any modifiers, on the root window: every left press of the desktop activates it and freezes
// the pointer until the session answers. A taken press keeps the grab (AsyncPointer), so the
// moves and the release come to the session alone; a passed press is replayed to whatever would
// have had it (ReplayPointer). A passive grab of the left button on the root by another client
// makes the grab fail.
class X11DragHook final : public platform::DragHook {
  public:
    [[nodiscard]] Result<std::unique_ptr<platform::DragHookSession>> open() override;
};

} // namespace pebblewick::gtk
