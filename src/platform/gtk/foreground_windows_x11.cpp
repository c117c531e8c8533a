#include "platform/gtk/foreground_windows_x11.hpp"

#include "platform/run_on_main_and_wait.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace pebblewick::gtk {
namespace {

// A window that went away between the question and the request is no fault: the trap swallows
// its BadWindow instead of GDK's handler ending the program.
Result<void> activate_on_main(::Window target) {
    GdkDisplay* gdk_display = gdk_display_get_default();
    if (gdk_display == nullptr || !GDK_IS_X11_DISPLAY(gdk_display)) {
        return error("the desktop is not an X11 display");
    }
    Display* display = gdk_x11_display_get_xdisplay(gdk_display);
    gdk_x11_display_error_trap_push(gdk_display);
    XWindowAttributes attributes{};
    const bool shown =
        XGetWindowAttributes(display, target, &attributes) != 0 && attributes.map_state == IsViewable;
    if (shown) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = target;
        message.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        message.xclient.format = 32;
        // Source 2: a pager-like request, which window managers grant without focus-stealing
        // prevention, as the user's own earlier choice is being restored.
        message.xclient.data.l[0] = 2;
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &message);
        XFlush(display);
    }
    if (gdk_x11_display_error_trap_pop(gdk_display) != 0) {
        return error("the window to activate is gone");
    }
    return {};
}

} // namespace

Result<void> X11ForegroundWindows::activate_if_shown(std::uint64_t handle) {
    if (handle == 0) {
        return {};
    }
    const auto target = static_cast<::Window>(handle);
    return platform::run_on_main_and_wait<void>(m_main_thread, m_clock,
                                                [target] { return activate_on_main(target); });
}

} // namespace pebblewick::gtk
