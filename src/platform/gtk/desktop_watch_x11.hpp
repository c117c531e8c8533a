#pragma once

#include "platform/desktop_watch.hpp"

#include <functional>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <map>
#include <memory>

namespace pebblewick::gtk {

// Desktop changes as X11 and the session tell of them: GDK's monitor and screen-size signals,
// the Xft DPI setting, root-window properties that change with the work area or a restarted
// window manager (a notice that rewrites the same value is none), logind's PrepareForSleep
// (suspend and resume) when a system bus exists, and the compositing manager leaving.
// Each watch belongs to one window and goes with that window's "destroy".
class X11DesktopWatch final : public platform::DesktopWatch {
  public:
    X11DesktopWatch();
    X11DesktopWatch(const X11DesktopWatch&) = delete;
    X11DesktopWatch& operator=(const X11DesktopWatch&) = delete;
    ~X11DesktopWatch() override;

    [[nodiscard]] Result<void> install(platform::Window& window,
                                       std::function<void(platform::DesktopChange)> on_change) override;
    [[nodiscard]] bool is_installed(const platform::Window& window) const override;

    struct Watch;

  private:
    GDBusConnection* system_bus();
    void remove(GtkWindow* window);
    static void on_window_destroyed(GtkWidget* widget, gpointer self);

    std::map<GtkWindow*, std::unique_ptr<Watch>> m_watches;
    GDBusConnection* m_system_bus = nullptr;
    bool m_system_bus_tried = false;
};

} // namespace pebblewick::gtk
