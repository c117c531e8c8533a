/*
 * The show body of a worker run. It loads the effects preference, removes a window left stale by a
 * renderer failure, and gets or builds the overlay window with its desktop watch. It then places
 * the window over the primary monitor, presents it and writes the showing status. The wanted state
 * is checked again after the window is ready and after presenting. If a hide, a stop or focus mode
 * arrived meanwhile, it turns into the hide body instead.
 */
#include "overlay/show_overlay.hpp"

#include "overlay/display_watch_step.hpp"
#include "overlay/hide_overlay.hpp"
#include "overlay/overlay_status.hpp"
#include "overlay/overlay_steps.hpp"
#include "overlay/reduced_effects.hpp"
#include "platform/run_on_main_and_wait.hpp"
#include "support/trace.hpp"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace pebblewick::overlay {
namespace {

using namespace std::chrono_literals;

// Removing the stale window gives up after 5 s of polling every 10 ms, which is about 500 checks.
constexpr auto stale_window_limit = 5s;
constexpr auto stale_window_poll = 10ms;

using WindowPtr = std::shared_ptr<platform::Window>;

[[nodiscard]] bool still_wanted(const Control& control) {
    return control.overlay_state == OverlayState::shown && !control.focus_mode;
}

// The stale window is destroyed through the event loop, so it stays known for a while; a new
// window with the same label can only be built once it has left.
Result<void> remove_stale_window(Overlay& overlay) {
    auto& app = overlay.platform.app;
    auto& clock = overlay.platform.clock;
    const auto stale = app.window(overlay_label);
    if (!stale) {
        return {};
    }
    // The window is concealed and then destroyed even when hiding worked, since the stale window
    // must leave, not just hide.
    if (auto concealed = conceal_overlay(overlay, stale); !concealed.ok()) {
        return concealed;
    }
    if (auto destroyed = run_overlay_step(overlay, stale, destroy_overlay_window); !destroyed.ok()) {
        return destroyed;
    }
    const auto deadline = clock.now() + stale_window_limit;
    // Polls the label until the window is gone; a window that leaves after 30 ms ends the loop on
    // about the fourth check.
    while (app.window(overlay_label)) {
        if (clock.now() >= deadline) {
            return error("Stale renderer did not close");
        }
        (void)clock.wait_until(clock.now() + stale_window_poll, [] { return false; });
    }
    return {};
}

// Fails without the configuration entry, and otherwise creates the window on the main thread,
// waiting for it.
Result<WindowPtr> build_overlay_window(Overlay& overlay) {
    const auto& entry = overlay.settings.entry;
    if (!entry) {
        return error("Missing overlay configuration");
    }
    auto& app = overlay.platform.app;
    return platform::run_on_main_and_wait<WindowPtr>(app.main_thread(), overlay.platform.clock,
                                                     [&app, &entry] { return app.create_window(*entry); });
}

// Reuses a live window when there is one; the watch step runs either way, so a window whose
// earlier install failed is watched now.
Result<WindowPtr> overlay_window(Overlay& overlay) {
    auto window = overlay.platform.app.window(overlay_label);
    if (!window) {
        auto built = build_overlay_window(overlay);
        if (!built.ok()) {
            return built.error();
        }
        window = std::move(built).value();
    }
    // Captures the shared pointer because ensure_display_watch needs it for its weak reference,
    // not the bare window the step receives.
    const auto watch = [window](Overlay& target, platform::Window&) {
        return ensure_display_watch(target, window);
    };
    if (auto watched = run_overlay_step(overlay, window, watch); !watched.ok()) {
        return watched.error();
    }
    return window;
}

Result<platform::MonitorInfo> checked_primary_monitor(Overlay& overlay) {
    auto& app = overlay.platform.app;
    auto monitor = platform::run_on_main_and_wait<platform::MonitorInfo>(
        app.main_thread(), overlay.platform.clock, [&app] { return app.primary_monitor(); });
    if (!monitor.ok()) {
        return monitor;
    }
    const auto& found = monitor.value();
    // Rejects a NaN, infinite, zero or negative scale and any size under one pixel; for example, a
    // 0×1080 monitor fails here.
    if (!std::isfinite(found.scale_factor) || found.scale_factor <= 0 || found.size.width < 1 ||
        found.size.height < 1) {
        return error("Invalid primary monitor geometry or DPI");
    }
    return monitor;
}

} // namespace

Result<void> show_overlay(Overlay& overlay) {
    auto& control = overlay.control;
    // Focus mode turns a show into a hide at once.
    if (control.focus_mode) {
        return hide_overlay(overlay);
    }
    if (auto loaded = load_reduced_effects(overlay); !loaded.ok()) {
        return loaded;
    }
    // The flag is cleared only after removal succeeds, so a failed removal is tried again on the
    // next show.
    if (control.renderer_failed) {
        if (auto removed = remove_stale_window(overlay); !removed.ok()) {
            return removed;
        }
        control.renderer_failed = false;
    }
    const auto window = overlay_window(overlay);
    if (!window.ok()) {
        return window.error();
    }
    // A hide, stop or focus mode that arrived while the window was being built turns this run into
    // a hide.
    if (!still_wanted(control)) {
        return hide_overlay(overlay);
    }
    const auto monitor = checked_primary_monitor(overlay);
    if (!monitor.ok()) {
        return monitor.error();
    }
    // Position and size are copied into the step, so it holds no reference into the monitor
    // result.
    const auto place = [position = monitor.value().position,
                        size = monitor.value().size](Overlay& target, platform::Window& overlay_window) {
        return place_overlay(target, overlay_window, position, size);
    };
    if (auto placed = run_overlay_step(overlay, window.value(), place); !placed.ok()) {
        return placed;
    }
    if (auto presented = present_overlay(overlay, window.value()); !presented.ok()) {
        return presented;
    }
    // show_overlay_window skips only when the state is not shown as it runs, so a change arriving
    // after that is caught here.
    if (!still_wanted(control)) {
        return hide_overlay(overlay);
    }
    trace_mark("overlay window shown");
    overlay.neighbours.refresh_local_mode();
    return control.status_item.set_text(std::string(status::showing));
}

} // namespace pebblewick::overlay
