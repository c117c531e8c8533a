/*
 * Decides which control settings a start uses, falling back to the defaults at every failing step,
 * with a line saying why. The checks run in order: the path is resolved, the file is read with a
 * 4096-byte limit, the file is present, the size is within the limit, the text is UTF-8, and the
 * text parses and validates.
 */
#include "controls/read_controls.hpp"

#include "controls/controls_file.hpp"
#include "support/small_file.hpp"
#include "support/utf8.hpp"

namespace pebblewick::controls {
namespace {

// A valid file is under 150 bytes; a file far longer cannot be one and need not be read whole.
constexpr std::size_t read_limit = 4096;

ControlsChoice unreadable(const Error& failure) {
    return ControlsChoice{.settings = default_controls(),
                          .diagnostic = "Could not read controls: " + failure.text};
}

ControlsChoice invalid_file() {
    return ControlsChoice{.settings = default_controls(),
                          .diagnostic = "Invalid controls file, using defaults"};
}

} // namespace

ControlsChoice read_controls(const Result<std::filesystem::path>& path) {
    if (!path.ok()) {
        return unreadable(path.error());
    }
    const auto read = read_small_file(path.value(), read_limit);
    if (!read.ok()) {
        return unreadable(read.error());
    }
    // A missing file is the only fallback that carries no diagnostic.
    if (read.value().missing) {
        return ControlsChoice{.settings = default_controls(), .diagnostic = std::nullopt};
    }
    const auto& bytes = read.value().bytes;
    // A result longer than read_limit counts as a malformed file rather than a read failure.
    if (bytes.size() > read_limit) {
        return invalid_file();
    }
    // Text that is not UTF-8 gets the read-failure wording, not the invalid-file one.
    if (!is_valid_utf8(bytes)) {
        return unreadable(error("stream did not contain valid UTF-8"));
    }
    auto parsed = parse_controls_file(bytes);
    if (!parsed) {
        return invalid_file();
    }
    return ControlsChoice{.settings = std::move(*parsed), .diagnostic = std::nullopt};
}

} // namespace pebblewick::controls
