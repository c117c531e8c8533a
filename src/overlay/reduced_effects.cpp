/*
 * Loads and toggles the reduced-effects flag kept in Control, with both running under toggle_lock.
 * Loading happens once per process and falls back to reduced when the preference cannot be read.
 * Toggling flips the flag and writes the file, then sets the tray check and broadcasts the change.
 * On failure it puts the check back to the kept flag and stops the overlay.
 */
#include "overlay/reduced_effects.hpp"

#include "overlay/effects_preference.hpp"
#include "overlay/report_overlay_failure.hpp"

#include <optional>
#include <string>

namespace pebblewick::overlay {
namespace {

constexpr int poisoned_lock_exit_code = 1;

Result<bool> read_preference(Overlay& overlay) {
    const auto folder = overlay.settings.preference_folder();
    if (!folder.ok()) {
        return folder.error();
    }
    return read_effects_preference(folder.value());
}

Result<void> write_preference(Overlay& overlay, bool reduced) {
    const auto folder = overlay.settings.preference_folder();
    if (!folder.ok()) {
        return folder.error();
    }
    return write_effects_preference(folder.value(), reduced);
}

// The tray check is set first, and the broadcast to all windows (no target given) happens only
// when that succeeds.
Result<void> tell_everyone(Overlay& overlay, bool reduced) {
    if (auto checked = overlay.control.reduce_effects_item.set_checked(reduced); !checked.ok()) {
        return checked;
    }
    return overlay.platform.events.emit(std::nullopt, std::string(effects_changed_event),
                                        reduced ? "true" : "false");
}

} // namespace

Result<void> load_reduced_effects(Overlay& overlay) {
    auto& control = overlay.control;
    // exchange sets the loaded mark before reading, so later calls return at once even when this
    // first read or broadcast failed.
    if (control.effects_loaded.exchange(true)) {
        return {};
    }
    // Reduced is the fallback when the folder or file cannot be read; a missing file instead reads
    // as false.
    bool reduced = true;
    if (const auto read = read_preference(overlay); read.ok()) {
        reduced = read.value();
    } else {
        overlay.platform.app.diagnostics().write_line("Could not read effects preference: " +
                                                      read.error().text);
    }
    control.reduced_effects = reduced;
    return tell_everyone(overlay, reduced);
}

void spawn_reduced_effects_toggle(Overlay& overlay) {
    overlay.platform.spawn_blocking([&overlay] { toggle_reduced_effects(overlay); });
}

void toggle_reduced_effects(Overlay& overlay) {
    auto& control = overlay.control;
    const auto held = control.toggle_lock.lock();
    if (!held.ok()) {
        overlay.platform.app.exit(poisoned_lock_exit_code);
        return;
    }
    // Loading first makes the first toggle flip the value read from disk, not an unread default.
    if (auto loaded = load_reduced_effects(overlay); !loaded.ok()) {
        report_overlay_failure(overlay, loaded);
        return;
    }
    const bool reduced = !control.reduced_effects;
    auto outcome = write_preference(overlay, reduced);
    // The flag changes only after the file is written, so a failed write leaves the flag and the
    // file agreeing.
    if (outcome.ok()) {
        control.reduced_effects = reduced;
        outcome = tell_everyone(overlay, reduced);
    }
    // After any failure the menu check is set back to the flag as it now stands, which is the new
    // value if only the broadcast failed.
    if (!outcome.ok()) {
        if (auto restored = control.reduce_effects_item.set_checked(control.reduced_effects);
            !restored.ok()) {
            overlay.platform.app.diagnostics().write_line("Could not restore effects menu: " +
                                                          restored.error().text);
        }
    }
    // A success does nothing here, and any failure stops the overlay.
    report_overlay_failure(overlay, outcome);
}

} // namespace pebblewick::overlay
