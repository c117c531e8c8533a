/*
 * Handles a tray menu click by comparing the item id with each known id and running the matching
 * action. Any failure goes to the application's diagnostics, prefixed with the action's name.
 * Opening home and copying the invite need the main window and do nothing when it is absent, while
 * play treats an absent main window as an error. The invite link is read from the shared Control
 * record under its lock and copied out, and the lock is released before the clipboard is used.
 */
#include "tray/tray_menu_event.hpp"

#include "records/control_queries.hpp"
#include "tray/tray_menu.hpp"

#include <optional>

namespace pebblewick::tray {
namespace {

constexpr std::string_view main_label = "main";

Result<void> open_home(Tray& tray) {
    const auto window = tray.platform.app.window(main_label);
    // A missing main window is not a failure here: the click simply has no effect.
    if (!window) {
        return {};
    }
    // Each step stops the chain at its first failure, and that result is the one reported.
    if (auto done = window->unminimize(); !done.ok()) {
        return done;
    }
    if (auto done = window->show(); !done.ok()) {
        return done;
    }
    return window->set_focus();
}

Result<void> play(Tray& tray) {
    if (!tray.platform.app.window(main_label)) {
        return error("Missing main window");
    }
    return tray.neighbours.toggle_play();
}

// Copies the link out and lets the lock go before the clipboard is touched.
Result<std::optional<std::string>> published_invite(Tray& tray) {
    const auto control = tray.state.find<overlay::Control>();
    if (!control) {
        // Before Control is registered there is no link. The empty optional makes copy_invite
        // succeed without touching the clipboard.
        return std::optional<std::string>{};
    }
    const auto held = control->invite_link.lock();
    if (!held.ok()) {
        return error("Invite state unavailable");
    }
    // The string is copied while the lock is held, and the lock is released when this function
    // returns.
    return std::optional<std::string>(*held.value());
}

Result<void> copy_invite(Tray& tray) {
    auto link = published_invite(tray);
    if (!link.ok()) {
        return link.error();
    }
    const auto window = tray.platform.app.window(main_label);
    // A missing link or window counts as success, so the status row changes only on a real
    // failure.
    if (!link.value() || !window) {
        return {};
    }
    return tray.platform.clipboard.copy_text(*window, *link.value());
}

void report(Tray& tray, std::string_view prefix, const Result<void>& outcome) {
    if (!outcome.ok()) {
        tray.platform.app.diagnostics().write_line(std::string(prefix) + outcome.error().text);
    }
}

} // namespace

void handle_tray_menu_event(Tray& tray, const std::string& item_id) {
    if (item_id == item_id::app_exit) {
        report(tray, "Could not request Pebblewick exit: ", tray.neighbours.request_exit());
    } else if (item_id == item_id::home_open) {
        report(tray, "Could not open home: ", open_home(tray));
    } else if (item_id == item_id::local_play) {
        report(tray, "Tray play failed: ", play(tray));
    } else if (item_id == item_id::invite_copy) {
        const auto copied = copy_invite(tray);
        report(tray, "Could not copy invite: ", copied);
        // tray.items is empty until build_tray has finished.
        if (!copied.ok() && !tray.items.empty()) {
            // The menu is the only place the user sees this failure; a failure to say so is moot.
            static_cast<void>(tray.items.at(status_row)->set_text(std::string(invite_copy_failed_status)));
        }
    } else if (item_id == item_id::focus_toggle) {
        // The new value comes from the focus state in the shared records, not from the check
        // item's own mark.
        report(tray, "Could not change focus mode: ",
               tray.neighbours.set_focus_mode(!overlay::focus_mode_on(tray.state)));
    } else if (item_id == item_id::overlay_show) {
        tray.neighbours.request_overlay_visibility(false);
    } else if (item_id == item_id::overlay_hide) {
        tray.neighbours.request_overlay_visibility(true);
    } else if (item_id == item_id::reduce_effects) {
        tray.neighbours.spawn_reduced_effects_toggle();
    }
}

} // namespace pebblewick::tray
