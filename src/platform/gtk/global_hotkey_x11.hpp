#pragma once

#include "platform/global_hotkey.hpp"

#include <X11/Xlib.h>
#include <functional>
#include <gtk/gtk.h>
#include <optional>
#include <vector>

namespace pebblewick::gtk {

// The global hotkey as a passive key grab on the root window of GDK's own X connection, one grab
// for every combination of Caps Lock, Num Lock and Scroll Lock, since X matches modifiers
// exactly. X refuses a combination that another client holds with BadAccess, which arrives
// asynchronously: the grab syncs and traps it. Presses reach the watched window's handler
// through a GDK event filter; keyboard repeats are recognised as a press while the keys are
// held, or as a release and press with one timestamp when the server sends repeats in pairs.
class X11GlobalHotkey final : public platform::GlobalHotkey {
  public:
    X11GlobalHotkey() = default;
    X11GlobalHotkey(const X11GlobalHotkey&) = delete;
    X11GlobalHotkey& operator=(const X11GlobalHotkey&) = delete;
    ~X11GlobalHotkey() override;

    [[nodiscard]] Result<void> watch(platform::Window& window, std::function<void()> on_press) override;
    [[nodiscard]] Result<void> grab(platform::Window& window, platform::HotkeyChord chord) override;
    void release() override;

  private:
    struct Grab {
        KeyCode keycode = 0;
        unsigned int modifiers = 0;
        std::vector<unsigned int> lock_variants;
    };

    static GdkFilterReturn on_event(GdkXEvent* native, GdkEvent* event, gpointer self);
    static void on_window_destroyed(GtkWidget* widget, gpointer self);
    GdkFilterReturn handle(const XEvent& event);
    void stop_watching();
    [[nodiscard]] Display* display() const;

    GtkWindow* m_window = nullptr;
    gulong m_destroy_handler = 0;
    GdkDisplay* m_display = nullptr;
    ::Window m_root = 0;
    std::function<void()> m_on_press;
    std::optional<Grab> m_grab;
    bool m_held = false;
    Time m_last_release = 0;
};

} // namespace pebblewick::gtk
