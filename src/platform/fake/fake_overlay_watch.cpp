/*
 * Keeps one watch per live fake window and calls its handler when a test reports a desktop change.
 * Watches hold weak pointers, so find ignores windows that were freed or destroyed, and both
 * install and change look watches up through it.
 */
#include "platform/fake/fake_overlay_watch.hpp"

namespace pebblewick::fake {

const FakeDesktopWatch::Watch* FakeDesktopWatch::find(const platform::Window& window) const {
    for (const auto& watch : m_watches) {
        const auto watched = watch.window.lock();
        if (watched.get() == &window && !watched->destroyed()) {
            return &watch;
        }
    }
    return nullptr;
}

Result<void> FakeDesktopWatch::install(platform::Window& window,
                                       std::function<void(platform::DesktopChange)> on_change) {
    auto* fake = dynamic_cast<FakeWindow*>(&window);
    if (fake == nullptr || fake->destroyed()) {
        return error(window.label() + " has no native window");
    }
    std::string entry = "watch install " + window.label();
    // The failure check comes before the duplicate check, so an entry set to fail reports failure
    // even for a window that is already watched.
    if (m_log.should_fail(entry)) {
        return error("watch install failed");
    }
    if (find(window) != nullptr) {
        return error("window " + window.label() + " is already watched");
    }
    m_log.record(std::move(entry));
    m_watches.push_back({fake->weak_from_this(), std::move(on_change)});
    return {};
}

bool FakeDesktopWatch::is_installed(const platform::Window& window) const {
    return find(window) != nullptr;
}

void FakeDesktopWatch::change(const platform::Window& window, platform::DesktopChange change) {
    if (const auto* watch = find(window)) {
        // The handler is copied before the call, so it survives if the handler installs another
        // watch and the vector reallocates.
        const auto on_change = watch->on_change;
        on_change(change);
    }
}

} // namespace pebblewick::fake
