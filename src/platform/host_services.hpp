#pragma once

#include "platform/application.hpp"
#include "platform/clipboard.hpp"
#include "platform/clock.hpp"
#include "platform/data_protection.hpp"
#include "platform/desktop_watch.hpp"
#include "platform/drag_hook.hpp"
#include "platform/foreground_windows.hpp"
#include "platform/global_hotkey.hpp"
#include "platform/immediate_exit.hpp"
#include "platform/key_capture.hpp"
#include "platform/overlay_surface.hpp"
#include "platform/tray.hpp"
#include "support/result.hpp"

#include <filesystem>
#include <functional>
#include <memory>

namespace pebblewick::platform {

// The desktop services the host modules work through. They are built once the application
// exists, because some of them are bound to its main thread.
struct HostServices {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<OverlaySurface> overlay_surface;
    std::unique_ptr<DesktopWatch> desktop_watch;
    std::unique_ptr<ImmediateExit> immediate_exit;
    std::unique_ptr<GlobalHotkey> global_hotkey;
    std::unique_ptr<KeyCapture> key_capture;
    std::unique_ptr<DragHook> drag_hook;
    std::unique_ptr<TrayHost> tray;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<ForegroundWindows> foreground_windows;
    // The roaming application-data folder of the program.
    std::function<Result<std::filesystem::path>()> preference_folder;
    std::unique_ptr<DataProtection> data_protection;
    // The local application-data folder of the program, for what stays on this machine.
    std::function<Result<std::filesystem::path>()> local_data_folder;
};

using MakeHostServices = std::function<HostServices(Application& app)>;

} // namespace pebblewick::platform
