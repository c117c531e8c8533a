#include "overlay/effects_preference.hpp"

#include "support/atomic_file.hpp"
#include "support/utf8.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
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

Result<ReadOutcome> read_small_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ReadOutcome{.missing = true, .bytes = {}};
        }
        return system_error_text(errno);
    }
    ReadOutcome outcome;
    char buffer[512];
    while (outcome.bytes.size() <= read_limit) {
        const auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            ::close(fd);
            return system_error_text(code);
        }
        if (count == 0) {
            break;
        }
        outcome.bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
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
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        return error(failure.message());
    }
    return replace_file_atomically(
        folder / effects_preference_name,
        folder / (std::string(".") + std::string(effects_preference_name) + ".tmp"), reduced ? "1\n" : "0\n");
}

} // namespace pebblewick::overlay
