/*
 * Saves control settings in three steps: resolve the file path, create the folder chain above it,
 * then replace the file atomically with the serialised text. The first step that fails returns its
 * error, and the later steps are skipped.
 */
#include "controls/save_controls.hpp"

#include "controls/controls_file.hpp"
#include "controls/controls_path.hpp"
#include "support/atomic_file.hpp"

namespace pebblewick::controls {

Result<void> save_controls(const Controls& controls, const ControlSettings& settings) {
    const auto path = controls_path(controls);
    if (!path.ok()) {
        return path.error();
    }
    if (auto created = create_folders_durably(path.value().parent_path()); !created.ok()) {
        return created;
    }
    return replace_file_atomically(path.value(), controls_file_text(settings));
}

} // namespace pebblewick::controls
