#pragma once

#include "platform/key_capture.hpp"

namespace pebblewick::gtk {

// Each session is its own X connection: XInput2 raw key events on the root window show every key
// of the desktop, also while another client grabs the keyboard; passive key grabs on the root
// take the keys of play away from the focused program. A grabbed press would leave the whole
// keyboard with the session until the key is released, so the session gives it back at once; the
// keyboard stays frozen until then, so that no key pressed meanwhile is lost to the session.
class X11KeyCapture final : public platform::KeyCapture {
  public:
    [[nodiscard]] Result<std::unique_ptr<platform::KeyCaptureSession>> open() override;
};

} // namespace pebblewick::gtk
