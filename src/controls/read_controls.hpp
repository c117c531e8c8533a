#pragma once

#include "records/control_settings.hpp"
#include "support/result.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace pebblewick::controls {

// The bindings a start goes on with, and the line that tells standard error why they are the
// defaults, when the file was there but could not be used.
struct ControlsChoice {
    ControlSettings settings;
    std::optional<std::string> diagnostic;

    friend bool operator==(const ControlsChoice&, const ControlsChoice&) = default;
};

// Reads the controls file at `path` once. No file gives the defaults silently; an unresolved
// path, an unreadable file or text that is not UTF-8 gives the defaults with "Could not read
// controls: " and the error; a file of another shape or with bindings that do not validate gives
// the defaults with "Invalid controls file, using defaults". The file is never changed.
[[nodiscard]] ControlsChoice read_controls(const Result<std::filesystem::path>& path);

} // namespace pebblewick::controls
