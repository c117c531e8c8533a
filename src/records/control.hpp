#pragma once

#include "platform/menu_item.hpp"
#include "records/overlay_state.hpp"
#include "support/guarded.hpp"

#include <atomic>
#include <optional>
#include <string>
#include <variant>

namespace pebblewick::overlay {

// The tray items that the shared record below keeps, in the record's order.
struct ControlItems {
    platform::CheckMenuItem& focus_toggle;
    platform::MenuItem& invite_copy;
    platform::CheckMenuItem& reduce_effects;
    platform::MenuItem& status;
};

// The overlay's shared record: one per process, read and written from every thread.
struct Control {
    explicit Control(const ControlItems& items)
        : focus_toggle_item(items.focus_toggle), invite_copy_item(items.invite_copy),
          reduce_effects_item(items.reduce_effects), status_item(items.status) {}
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Its check mark follows focus mode.
    platform::CheckMenuItem& focus_toggle_item;
    // Enabled exactly while an invite link is published.
    platform::MenuItem& invite_copy_item;
    platform::CheckMenuItem& reduce_effects_item;
    // Its text is the overlay status.
    platform::MenuItem& status_item;
    // The published invite link, which the tray copies.
    Guarded<std::optional<std::string>> invite_link;
    // Held for the whole of each worker run and each reduced-effects toggle, so they run one at
    // a time. The main thread never takes it: it waits for nothing that a holder waits for.
    Guarded<std::monostate> toggle_lock;
    std::atomic<OverlayState> overlay_state{OverlayState::hidden};
    std::atomic<bool> placing{false};
    // The existing overlay window is stale: the next show removes it and builds a new one.
    std::atomic<bool> renderer_failed{false};
    std::atomic<bool> effects_loaded{false};
    std::atomic<bool> reduced_effects{true};
    std::atomic<bool> focus_mode{false};
    // Set once, by whichever exit start wins its swap; the exit start runs only once.
    std::atomic<bool> exiting{false};
};

} // namespace pebblewick::overlay
