/*
 * Assembles the desktop services of the GTK and X11 host into one HostServices value, creating a
 * new object for each service. The overlay surface, tray and foreground-window tracker take the
 * application's main thread; the tray also gets the identifier and an icons folder under the
 * runtime application folder.
 */
#include "platform/gtk/gtk_host_services.hpp"

#include "platform/gtk/app_folders.hpp"
#include "platform/gtk/clipboard_gtk.hpp"
#include "platform/gtk/desktop_watch_x11.hpp"
#include "platform/gtk/drag_hook_x11.hpp"
#include "platform/gtk/foreground_windows_x11.hpp"
#include "platform/gtk/global_hotkey_x11.hpp"
#include "platform/gtk/key_capture_x11.hpp"
#include "platform/gtk/overlay_surface_x11.hpp"
#include "platform/gtk/process_immediate_exit.hpp"
#include "platform/gtk/secret_data_protection.hpp"
#include "platform/gtk/tray_ayatana.hpp"
#include "platform/steady_clock.hpp"

#include <string>

namespace pebblewick::gtk {

platform::HostServices make_host_services(platform::Application& app, std::string_view identifier) {
    // Designated initializers must follow the member order of HostServices; both folder lambdas
    // hold their own std::string copy of identifier, because the string_view need not outlive this
    // call, and compute the folder each time they are called.
    return platform::HostServices{
        .clock = std::make_unique<platform::SteadyClock>(),
        .overlay_surface = std::make_unique<X11OverlaySurface>(app.main_thread()),
        .desktop_watch = std::make_unique<X11DesktopWatch>(),
        .immediate_exit = std::make_unique<ProcessImmediateExit>(),
        .global_hotkey = std::make_unique<X11GlobalHotkey>(),
        .key_capture = std::make_unique<X11KeyCapture>(),
        .drag_hook = std::make_unique<X11DragHook>(),
        .tray = std::make_unique<AyatanaTrayHost>(app.main_thread(), std::string(identifier),
                                                  runtime_app_folder(identifier) / "icons"),
        .clipboard = std::make_unique<GtkTextClipboard>(),
        .foreground_windows = std::make_unique<X11ForegroundWindows>(app.main_thread()),
        .preference_folder = [folder = std::string(identifier)] { return roaming_app_folder(folder); },
        .data_protection = std::make_unique<SecretDataProtection>(),
        .local_data_folder = [folder = std::string(identifier)] { return local_app_folder(folder); },
    };
}

} // namespace pebblewick::gtk
