/*
 * Installs the desktop watch on the overlay window at most once and sends each reported change to
 * on_display_change for as long as the window object still exists.
 */
#include "overlay/display_watch_step.hpp"

#include "overlay/display_change.hpp"

namespace pebblewick::overlay {

Result<void> ensure_display_watch(Overlay& overlay, const std::shared_ptr<platform::Window>& window) {
    auto& watch = overlay.platform.watch;
    if (watch.is_installed(*window)) {
        return {};
    }
    return watch.install(
        *window, [&overlay, weak = std::weak_ptr<platform::Window>(window)](platform::DesktopChange change) {
            if (const auto watched = weak.lock()) {
                on_display_change(overlay, *watched, change);
            }
        });
}

} // namespace pebblewick::overlay
