#pragma once

#include "platform/window.hpp"
#include "support/result.hpp"

#include <cstdint>
#include <functional>

namespace pebblewick::platform {

// A key combination in the numbers of the Windows hotkey interface, which the bindings' grammar
// was made for: the desktop implementation translates them.
struct HotkeyChord {
    // Alt 1, Ctrl 2, Shift 4, combined.
    std::uint32_t modifiers = 0;
    // A capital letter's or a digit's ASCII code, or 0x70 to 0x7B for F1 to F12.
    std::uint32_t virtual_key = 0;

    friend bool operator==(const HotkeyChord&, const HotkeyChord&) = default;
};

// One system-wide key combination that reaches the program whichever window has the focus.
// Main thread only. A press fires `on_press` once, on the main thread; holding the combination
// fires nothing more until it is released. The state of Caps Lock, Num Lock and Scroll Lock does
// not matter.
class GlobalHotkey {
  public:
    virtual ~GlobalHotkey() = default;

    // Delivers the presses of the grabbed combination to `on_press` until `window` is destroyed,
    // which also withdraws the grab. At most one window is watched.
    [[nodiscard]] virtual Result<void> watch(Window& window, std::function<void()> on_press) = 0;
    // Withdraws the current grab, then grabs `chord` for the watched window `window`. Fails when
    // another program holds the combination or `window` is not the watched one; nothing is
    // grabbed afterwards.
    [[nodiscard]] virtual Result<void> grab(Window& window, HotkeyChord chord) = 0;
    // Withdraws the current grab, if any.
    virtual void release() = 0;
};

} // namespace pebblewick::platform
