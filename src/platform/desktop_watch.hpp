#pragma once

#include "platform/window.hpp"
#include "support/result.hpp"

#include <functional>

namespace pebblewick::platform {

// `layout`: monitors, resolution or scale, the work area, a restarted window manager or panel,
// suspend and resume. `compositing_lost`: the compositing manager went away, so transparent
// pixels are opaque from now on.
enum class DesktopChange { layout, compositing_lost };

// Tells one window of changes of the desktop under it. Only real changes count: a notice that
// leaves a value as it was is not one. Main thread only; `on_change` runs on the main thread,
// once per change, until the window is destroyed, when the watch is removed with it. A window
// has at most one watch.
class DesktopWatch {
  public:
    virtual ~DesktopWatch() = default;

    [[nodiscard]] virtual Result<void> install(Window& window,
                                               std::function<void(DesktopChange)> on_change) = 0;
    [[nodiscard]] virtual bool is_installed(const Window& window) const = 0;
};

} // namespace pebblewick::platform
