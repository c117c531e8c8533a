#include "controls/load_controls.hpp"

#include "controls/controls_path.hpp"
#include "controls/read_controls.hpp"
#include "support/trace.hpp"

namespace pebblewick::controls {

void spawn_controls_load(Controls& controls) {
    controls.spawn_blocking([&controls] { load_controls(controls); });
}

void load_controls(Controls& controls) {
    auto& diagnostics = controls.app.diagnostics();
    auto choice = read_controls(controls_path(controls));
    trace_mark("controls file read");
    if (choice.diagnostic) {
        diagnostics.write_line(*choice.diagnostic);
    }

    const auto registered = controls.neighbours.register_toggle_shortcut(choice.settings.toggle);
    trace_mark("toggle shortcut grabbed");
    if (!registered.ok()) {
        diagnostics.write_line("Play shortcut registration failed: " + registered.error().text);
    }

    // A poisoned lock keeps its old contents: the data behind it is never used.
    if (auto settings = controls.state.settings.lock(); settings.ok()) {
        *settings.value() = std::move(choice.settings);
    }
    // The status leaves "loading" only after the settings are stored: an apply, which refuses to
    // run while the status is "loading", can then never be overwritten by the load.
    controls.state.shortcut_status.exchange(registered.ok() ? ShortcutStatus::registered
                                                            : ShortcutStatus::unavailable,
                                            std::memory_order_release);
    controls.neighbours.emit_controls_changed();
}

} // namespace pebblewick::controls
