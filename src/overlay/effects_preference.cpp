#include "overlay/effects_preference.hpp"

#include "support/atomic_file.hpp"
#include "support/file_descriptor.hpp"
#include "support/utf8.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pebblewick::overlay {
namespace {

// A preference is two bytes; anything far larger is not one, and need not be read whole.
constexpr std::size_t read_limit = 4096;

Error system_error_text(int code) {
    return error(std::generic_category().message(code));
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

struct ReadOutcome {
    bool missing = false;
    std::string bytes;
};

// Opened without blocking, and only a regular file is read: a FIFO or a device in the file's
// place would otherwise hold the reader, and with it the overlay worker's lock, for good.
Result<ReadOutcome> read_small_file(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT) {
            return ReadOutcome{.missing = true, .bytes = {}};
        }
        return system_error_text(errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return system_error_text(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return error("not a regular file");
    }
    ReadOutcome outcome;
    char buffer[512];
    while (outcome.bytes.size() <= read_limit) {
        const auto count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return system_error_text(errno);
        }
        if (count == 0) {
            break;
        }
        outcome.bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return outcome;
}

} // namespace

Result<bool> read_effects_preference(const std::filesystem::path& folder) {
    const auto read = read_small_file(folder / effects_preference_name);
    if (!read.ok()) {
        return read.error();
    }
    if (read.value().missing) {
        return false;
    }
    const auto& bytes = read.value().bytes;
    if (!is_valid_utf8(bytes)) {
        return error("stream did not contain valid UTF-8");
    }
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
