/*
 * Reads and writes the reduced-effects preference file. Reading caps the size, requires UTF-8 and
 * accepts only 0 or 1 with white space around it. Writing creates the folder first and then
 * replaces the file atomically.
 */
#include "overlay/effects_preference.hpp"

#include "support/atomic_file.hpp"
#include "support/small_file.hpp"
#include "support/utf8.hpp"

#include <string>

namespace pebblewick::overlay {
namespace {

// A preference is two bytes; anything far larger is not one, and need not be read whole.
constexpr std::size_t read_limit = 4096;

// Strips leading and trailing blanks, or returns an empty view when all of it is blank; for "
// 1\n", first and last are both 1, so the length is 1 and the result is "1".
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

Result<bool> read_effects_preference(const std::filesystem::path& folder) {
    const auto read = read_small_file(folder / effects_preference_name, read_limit);
    if (!read.ok()) {
        return read.error();
    }
    // A missing file means nothing was ever saved, and reads as effects not reduced.
    if (read.value().missing) {
        return false;
    }
    const auto& bytes = read.value().bytes;
    if (!is_valid_utf8(bytes)) {
        return error("stream did not contain valid UTF-8");
    }
    // Any text other than the two accepted values, including an empty file that trims to nothing,
    // falls through to the error.
    const auto value = trimmed(bytes);
    if (value == "1") {
        return true;
    }
    if (value == "0") {
        return false;
    }
    return error("Invalid effects preference");
}

Result<void> write_effects_preference(const std::filesystem::path& folder, bool reduced) {
    if (auto created = create_folders_durably(folder); !created.ok()) {
        return created;
    }
    return replace_file_atomically(folder / effects_preference_name, reduced ? "1\n" : "0\n");
}

} // namespace pebblewick::overlay
