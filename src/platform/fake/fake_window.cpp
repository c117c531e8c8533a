/*
 * Fakes a native window for tests. Actions pass through act, which refuses a destroyed window and
 * otherwise records "window <label> <operation>" unless the log fails that entry; show, hide,
 * unminimize and destroy change their flags only on success. Questions go through ask, which
 * records nothing. Geometry reads go through read_geometry, which records its entry and answers
 * with the public scale, outer and inner fields. The visible, minimised and destroyed flags are
 * atomics, so other threads can read them.
 */
#include "platform/fake/fake_window.hpp"

#include <string>

namespace pebblewick::fake {

FakeWindow::FakeWindow(FakeLog& log, const FakeDesktop& desktop, platform::WindowEntry entry,
                       std::function<void(FakeWindow&)> on_destroy)
    : m_log(log), m_desktop(desktop), m_entry(std::move(entry)), m_on_destroy(std::move(on_destroy)),
      m_visible(m_entry.visible) {}

Result<void> FakeWindow::ask(std::string_view question) const {
    if (m_destroyed) {
        return error("window " + m_entry.label + " has no native window");
    }
    if (m_log.should_fail("window " + m_entry.label + " " + std::string(question))) {
        return error("window " + m_entry.label + " " + std::string(question) + " failed");
    }
    return {};
}

Result<void> FakeWindow::read_geometry(std::string_view read) const {
    std::string entry = "geometry " + m_entry.label + " " + std::string(read);
    // A destroyed window's read fails with the same message as a read that is set to fail, and
    // neither records anything.
    if (m_destroyed || m_log.should_fail(entry)) {
        return error(entry + " failed");
    }
    m_log.record(std::move(entry));
    return {};
}

Result<bool> FakeWindow::is_foreground() const {
    if (auto asked = ask("is_foreground"); !asked.ok()) {
        return asked.error();
    }
    // The window is in front only while the desktop names this label foreground and the window is
    // not minimised.
    return m_desktop.is_foreground(m_entry.label) && !m_minimized;
}

Result<bool> FakeWindow::is_visible() const {
    if (auto asked = ask("is_visible"); !asked.ok()) {
        return asked.error();
    }
    return m_visible.load();
}

Result<double> FakeWindow::scale_factor() const {
    if (auto read = read_geometry("scale_factor"); !read.ok()) {
        return read.error();
    }
    return scale;
}

Result<platform::PhysicalPosition> FakeWindow::outer_position() const {
    if (auto read = read_geometry("outer_position"); !read.ok()) {
        return read.error();
    }
    return outer;
}

Result<platform::PhysicalSize> FakeWindow::inner_size() const {
    if (auto read = read_geometry("inner_size"); !read.ok()) {
        return read.error();
    }
    return inner;
}

Result<void> FakeWindow::act(const std::string& operation) {
    if (m_destroyed) {
        return error(m_entry.label + " is destroyed");
    }
    std::string entry = "window " + m_entry.label + " " + operation;
    if (m_log.should_fail(entry)) {
        return error(m_entry.label + " " + operation + " failed");
    }
    m_log.record(std::move(entry));
    return {};
}

Result<void> FakeWindow::show() {
    auto result = act("show");
    if (result.ok()) {
        m_visible = true;
    }
    return result;
}

Result<void> FakeWindow::hide() {
    auto result = act("hide");
    if (result.ok()) {
        m_visible = false;
    }
    return result;
}

Result<void> FakeWindow::unminimize() {
    auto result = act("unminimize");
    if (result.ok()) {
        m_minimized = false;
    }
    return result;
}

Result<void> FakeWindow::set_focus() {
    return act("focus");
}

Result<void> FakeWindow::set_position(platform::PhysicalPosition position) {
    return act("position " + std::to_string(position.x) + "," + std::to_string(position.y));
}

Result<void> FakeWindow::close() {
    return act("close");
}

Result<void> FakeWindow::destroy() {
    auto result = act("destroy");
    if (result.ok()) {
        // The window must be owned by a shared_ptr. This reference keeps it alive while on_destroy
        // runs, even if that callback drops the owner's last reference.
        const auto keep_alive = shared_from_this();
        // The flags are set before on_destroy, so the callback already sees the window as
        // destroyed and hidden.
        m_destroyed = true;
        m_visible = false;
        m_on_destroy(*this);
    }
    return result;
}

} // namespace pebblewick::fake
