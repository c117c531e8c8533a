#include "platform/fake/fake_window.hpp"

#include <string>

namespace pebblewick::fake {

FakeWindow::FakeWindow(FakeLog& log, platform::WindowEntry entry, std::function<void(FakeWindow&)> on_destroy)
    : m_log(log), m_entry(std::move(entry)), m_on_destroy(std::move(on_destroy)), m_visible(m_entry.visible) {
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
        const auto keep_alive = shared_from_this();
        m_destroyed = true;
        m_visible = false;
        m_on_destroy(*this);
    }
    return result;
}

} // namespace pebblewick::fake
