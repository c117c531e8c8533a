#pragma once

#include "platform/command_bridge.hpp"
#include "platform/deep_links.hpp"
#include "platform/diagnostics.hpp"
#include "platform/main_thread.hpp"
#include "platform/monitor.hpp"
#include "platform/window.hpp"
#include "platform/window_entry.hpp"
#include "support/result.hpp"

#include <memory>
#include <string_view>

namespace pebblewick::platform {

// The running application as the program's hooks and commands see it.
class Application {
  public:
    virtual ~Application() = default;

    // The live window with this label, or null.
    [[nodiscard]] virtual std::shared_ptr<Window> window(std::string_view label) = 0;
    // Builds a window from its entry; main thread only. Fails when the label is taken.
    [[nodiscard]] virtual Result<std::shared_ptr<Window>> create_window(const WindowEntry& entry) = 0;
    [[nodiscard]] virtual Result<MonitorInfo> primary_monitor() = 0;

    virtual EventSink& events() = 0;
    virtual MainThread& main_thread() = 0;
    virtual Diagnostics& diagnostics() = 0;
    virtual DeepLinkList& deep_links() = 0;

    // Ends the event loop; the process then exits with the first code requested.
    virtual void exit(int code) = 0;
};

} // namespace pebblewick::platform
