/*
 * Fakes the native overlay operations of a window for tests. Each action goes through act, which
 * refuses a window that is not a live FakeWindow, fails when the log is set to fail its "overlay
 * <operation>" entry, and otherwise records that entry. The mapped state per window label, the
 * focus and the flags answer all sit under one mutex, and the header's setters decide how the
 * desktop answers. A destroy request hands the window's own destroy to the main thread.
 */
#include "platform/fake/fake_overlay_surface.hpp"

#include "platform/fake/fake_window.hpp"

#include <memory>

namespace pebblewick::fake {
namespace {

// Any window that is not a FakeWindow counts as destroyed, so every call on it reports that it has
// no native window.
bool is_destroyed(platform::Window& window) {
    const auto* fake = dynamic_cast<FakeWindow*>(&window);
    return fake == nullptr || fake->destroyed();
}

Error no_native_window(platform::Window& window) {
    return error(window.label() + " has no native window");
}

} // namespace

Result<void> FakeOverlaySurface::act(platform::Window& window, const std::string& operation) {
    if (is_destroyed(window)) {
        return no_native_window(window);
    }
    std::string entry = "overlay " + operation;
    // The destroyed check comes first, so a destroyed window reports no native window even when
    // its entry is set to fail; neither failure records anything.
    if (m_log.should_fail(entry)) {
        return error(window.label() + " " + operation + " failed");
    }
    m_log.record(std::move(entry));
    return {};
}

Result<void> FakeOverlaySurface::set_focusable(platform::Window& window, bool focusable) {
    return act(window, std::string("focusable ") + (focusable ? "true" : "false"));
}

Result<void> FakeOverlaySurface::set_ignore_cursor_events(platform::Window& window, bool ignore) {
    return act(window, std::string("ignore cursor ") + (ignore ? "true" : "false"));
}

Result<void> FakeOverlaySurface::make_tool_window(platform::Window& window) {
    return act(window, "tool window");
}

Result<bool> FakeOverlaySurface::has_overlay_flags(platform::Window& window) {
    if (is_destroyed(window)) {
        return no_native_window(window);
    }
    std::lock_guard lock(m_mutex);
    return m_flags_hold;
}

Result<bool> FakeOverlaySurface::owns_focus(platform::Window& window) {
    if (is_destroyed(window)) {
        return no_native_window(window);
    }
    std::lock_guard lock(m_mutex);
    return m_focused;
}

Result<void> FakeOverlaySurface::map_without_activation(platform::Window& window) {
    auto mapped = act(window, "map");
    if (mapped.ok()) {
        std::lock_guard lock(m_mutex);
        m_mapped[window.label()] = true;
        // Focus is only ever gained here: once m_focused is true it stays true until set_focused
        // clears it.
        m_focused = m_focused || m_takes_focus_when_mapped;
    }
    return mapped;
}

Result<void> FakeOverlaySurface::unmap(platform::Window& window) {
    auto unmapped = act(window, "unmap");
    if (unmapped.ok()) {
        std::lock_guard lock(m_mutex);
        // The window stays mapped only if the desktop keeps windows visible and the window was
        // mapped before. With stays visible false the entry becomes false; with it true, a window
        // that was never mapped stays unmapped.
        m_mapped[window.label()] = m_stays_visible && m_mapped[window.label()];
    }
    return unmapped;
}

Result<bool> FakeOverlaySurface::is_visible(platform::Window& window) {
    if (is_destroyed(window)) {
        return no_native_window(window);
    }
    return mapped(window.label());
}

Result<void> FakeOverlaySurface::move_resize(platform::Window& window, platform::PhysicalPosition position,
                                             platform::PhysicalSize size) {
    return act(window, "place " + std::to_string(position.x) + "," + std::to_string(position.y) + " " +
                           std::to_string(size.width) + "x" + std::to_string(size.height));
}

Result<void> FakeOverlaySurface::request_destroy(platform::Window& window) {
    // A window that is already gone needs no destroy, so this succeeds without recording anything.
    if (is_destroyed(window)) {
        return {};
    }
    if (auto requested = act(window, "destroy"); !requested.ok()) {
        return requested;
    }
    std::lock_guard lock(m_mutex);
    m_mapped[window.label()] = false;
    if (!m_destroys_linger) {
        // The posted task holds a shared pointer, which keeps the window alive until the main
        // thread runs it. The reference cast cannot fail, because is_destroyed returned false only
        // for a FakeWindow, and the result of destroy is discarded.
        m_main_thread.post(
            [target = dynamic_cast<FakeWindow&>(window).shared_from_this()] { (void)target->destroy(); });
    }
    return {};
}

bool FakeOverlaySurface::mapped(const std::string& label) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_mapped.find(label);
    // A label that was never mapped counts as not mapped.
    return found != m_mapped.end() && found->second;
}

} // namespace pebblewick::fake
