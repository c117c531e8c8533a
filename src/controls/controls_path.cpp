/*
 * Builds the controls file's path by appending its fixed name to the preference folder, and passes
 * that folder's failure through unchanged.
 */
#include "controls/controls_path.hpp"

#include "controls/controls_file.hpp"

namespace pebblewick::controls {

Result<std::filesystem::path> controls_path(const Controls& controls) {
    auto folder = controls.preference_folder();
    if (!folder.ok()) {
        return folder.error();
    }
    return std::move(folder).value() / controls_file_name;
}

} // namespace pebblewick::controls
