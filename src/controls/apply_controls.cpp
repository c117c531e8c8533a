#include "controls/apply_controls.hpp"

#include "controls/save_controls.hpp"

#include <array>

namespace pebblewick::controls {
namespace {

// The registration answers with one of its three codes as text.
ErrorCode registration_code(const Error& failure) {
    for (const auto code : {error_codes::invalid_shortcut, error_codes::main_unavailable}) {
        if (failure.text == code.text()) {
            return code;
        }
    }
    return error_codes::shortcut_in_use;
}

void set_status(Controls& controls, ShortcutStatus status) {
    controls.state.shortcut_status.exchange(status, std::memory_order_acq_rel);
}

// The old toggle back after a new one replaced or displaced it.
void restore_old_toggle(Controls& controls, const ControlSettings& old) {
    const bool restored = controls.neighbours.register_toggle_shortcut(old.toggle).ok();
    set_status(controls, restored ? ShortcutStatus::registered : ShortcutStatus::unavailable);
}

} // namespace

CommandResult apply_controls(Controls& controls, const ControlSettings& wanted) {
    const auto apply = controls.state.apply_lock.lock();
    if (!apply.ok()) {
        return error_codes::controls_unavailable;
    }
    const auto old_status = controls.state.shortcut_status.load(std::memory_order_acquire);
    if (old_status == ShortcutStatus::loading) {
        return error_codes::controls_loading;
    }
    if (controls.session.playing.load()) {
        return error_codes::playing;
    }
    ControlSettings old;
    {
        const auto settings = controls.state.settings.lock();
        if (!settings.ok()) {
            return error_codes::controls_unavailable;
        }
        old = *settings.value();
    }
    const bool was_registered = old_status == ShortcutStatus::registered;

    bool changed = false;
    if (wanted.toggle != old.toggle || !was_registered) {
        if (const auto registered = controls.neighbours.register_toggle_shortcut(wanted.toggle);
            !registered.ok()) {
            // The failed attempt has already withdrawn the old toggle.
            if (was_registered && !controls.neighbours.register_toggle_shortcut(old.toggle).ok()) {
                set_status(controls, ShortcutStatus::unavailable);
                controls.neighbours.emit_controls_changed();
            }
            return registration_code(registered.error());
        }
        set_status(controls, ShortcutStatus::registered);
        changed = true;
    }

    if (const auto saved = save_controls(controls, wanted); !saved.ok()) {
        controls.app.diagnostics().write_line("Could not save controls: " + saved.error().text);
        if (changed) {
            if (was_registered) {
                restore_old_toggle(controls, old);
            } else {
                // The new combination must not stay grabbed while the status says none is.
                controls.neighbours.withdraw_toggle_shortcut();
                set_status(controls, ShortcutStatus::unavailable);
            }
            controls.neighbours.emit_controls_changed();
        }
        return error_codes::save_failed;
    }

    {
        auto settings = controls.state.settings.lock();
        if (!settings.ok()) {
            return error_codes::controls_unavailable;
        }
        *settings.value() = wanted;
    }
    controls.neighbours.emit_controls_changed();
    // A capture copies the keys when it starts: one that started during the apply would steer
    // with the old keys for the whole play.
    if (wanted.keys != old.keys && controls.session.play_active()) {
        controls.neighbours.stop_local_play();
    }
    return nlohmann::json(nullptr);
}

} // namespace pebblewick::controls
