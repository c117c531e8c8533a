#pragma once

#include "support/result.hpp"

#include <string>

namespace pebblewick::platform {

// Physical (device) pixels, as the desktop reports monitors and places windows.
struct PhysicalPosition {
    int x = 0;
    int y = 0;

    friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct PhysicalSize {
    int width = 0;
    int height = 0;

    friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

// `page_load_started`: the window's page began loading, the first time or anew (a reload, or a
// new page after its web process ended); what the old page set up is gone.
enum class WindowEventKind { close_requested, destroyed, focus_changed, moved, resized, page_load_started };

// One event of one window, handed to the window-event handler on the main thread. Only a
// close request can be cancelled; the platform reads the answer after the handler returns.
class WindowEvent {
  public:
    explicit WindowEvent(WindowEventKind kind) : m_kind(kind) {}

    static WindowEvent focus_changed(bool focused) {
        WindowEvent event(WindowEventKind::focus_changed);
        event.m_focused = focused;
        return event;
    }
    static WindowEvent moved(PhysicalPosition position) {
        WindowEvent event(WindowEventKind::moved);
        event.m_position = position;
        return event;
    }
    static WindowEvent resized(PhysicalSize size) {
        WindowEvent event(WindowEventKind::resized);
        event.m_size = size;
        return event;
    }

    [[nodiscard]] WindowEventKind kind() const { return m_kind; }
    [[nodiscard]] bool focused() const { return m_focused; }
    [[nodiscard]] PhysicalPosition position() const { return m_position; }
    [[nodiscard]] PhysicalSize size() const { return m_size; }

    void prevent_close() { m_close_prevented = true; }
    [[nodiscard]] bool close_prevented() const { return m_close_prevented; }

  private:
    WindowEventKind m_kind;
    bool m_focused = false;
    PhysicalPosition m_position;
    PhysicalSize m_size;
    bool m_close_prevented = false;
};

// A window built from a WindowEntry. Callable from any thread: off the main thread an
// operation is queued to the main loop in call order and answers success once queued.
// Operations on a destroyed window fail, and so do the questions about it.
class Window {
  public:
    virtual ~Window() = default;

    [[nodiscard]] virtual const std::string& label() const = 0;
    [[nodiscard]] virtual Result<void> show() = 0;
    [[nodiscard]] virtual Result<void> hide() = 0;
    [[nodiscard]] virtual Result<void> unminimize() = 0;
    [[nodiscard]] virtual Result<void> set_focus() = 0;
    [[nodiscard]] virtual Result<void> set_position(PhysicalPosition position) = 0;
    // Asks the window to close as its close button does: the window-event handler receives a
    // close request and may cancel it.
    [[nodiscard]] virtual Result<void> close() = 0;
    [[nodiscard]] virtual Result<void> destroy() = 0;

    // What the desktop says about the window. Any thread: off the main thread the question is
    // asked there and waited for (at most 5 s).
    // The window is the desktop's active window and is not minimised.
    [[nodiscard]] virtual Result<bool> is_foreground() const = 0;
    // The desktop shows the window.
    [[nodiscard]] virtual Result<bool> is_visible() const = 0;

    // The geometry that turns the page's CSS pixels into screen pixels. Main thread only.
    // Physical pixels per CSS pixel.
    [[nodiscard]] virtual Result<double> scale_factor() const = 0;
    // The window's top-left corner on the screen, with its frame.
    [[nodiscard]] virtual Result<PhysicalPosition> outer_position() const = 0;
    // The size of the window's content.
    [[nodiscard]] virtual Result<PhysicalSize> inner_size() const = 0;
};

} // namespace pebblewick::platform
