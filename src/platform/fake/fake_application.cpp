/*
 * Fake application that keeps the live windows in a label-keyed map under one mutex, so any thread
 * may look them up. Each window takes itself out of the map through a callback when it is
 * destroyed. exit keeps only the first code it is given.
 */
#include "platform/fake/fake_application.hpp"

namespace pebblewick::fake {

FakeApplication::FakeApplication(FakeLog& log, std::vector<std::string> deep_link_schemes)
    : m_log(log), m_events(log), m_diagnostics(log), m_deep_links(std::move(deep_link_schemes)) {}

std::shared_ptr<platform::Window> FakeApplication::window(std::string_view label) {
    return fake_window(label);
}

std::shared_ptr<FakeWindow> FakeApplication::fake_window(std::string_view label) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(label);
    return found == m_windows.end() ? nullptr : found->second;
}

Result<std::shared_ptr<platform::Window>> FakeApplication::create_window(const platform::WindowEntry& entry) {
    std::string call = "create " + entry.label;
    // The failure check comes before the duplicate check and records nothing, so a failing create
    // leaves no "create" entry.
    if (m_log.should_fail(call)) {
        return error("create " + entry.label + " failed");
    }
    std::lock_guard lock(m_mutex);
    if (m_windows.contains(entry.label)) {
        return error("a window labelled " + entry.label + " already exists");
    }
    m_log.record(std::move(call));
    // The callback captures this, so the application must outlive the destruction of every window
    // it made.
    auto window = std::make_shared<FakeWindow>(m_log, m_desktop, entry, [this](FakeWindow& destroyed) {
        std::lock_guard held(m_mutex);
        m_windows.erase(destroyed.label());
    });
    m_windows.emplace(entry.label, window);
    // The caller gets the same object that the map holds, seen through its base type.
    return std::shared_ptr<platform::Window>(window);
}

Result<platform::MonitorInfo> FakeApplication::primary_monitor() {
    if (m_log.should_fail("primary monitor")) {
        return error("no primary monitor");
    }
    return m_monitor;
}

void FakeApplication::exit(int code) {
    m_log.record("exit " + std::to_string(code));
    std::lock_guard lock(m_mutex);
    // A later exit is still recorded but does not change the first code.
    if (!m_exit_code) {
        m_exit_code = code;
    }
}

std::optional<int> FakeApplication::exit_code() const {
    std::lock_guard lock(m_mutex);
    return m_exit_code;
}

} // namespace pebblewick::fake
