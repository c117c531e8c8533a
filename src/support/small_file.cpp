/*
 * Opens without blocking and checks that the path is a regular file. It then reads in pieces of up
 * to 512 bytes until the end of the file or one byte past the limit.
 */
#include "support/small_file.hpp"

#include "support/file_descriptor.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pebblewick {
namespace {

Error system_error_text(int code) {
    return error(std::generic_category().message(code));
}

} // namespace

Result<SmallFile> read_small_file(const std::filesystem::path& path, std::size_t limit) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        // Only a missing path gives an answer, empty and marked missing; any other open failure
        // carries the system's text.
        if (errno == ENOENT) {
            return SmallFile{.missing = true, .bytes = {}};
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
    SmallFile read;
    std::array<char, 512> buffer{};
    while (read.bytes.size() <= limit) {
        // Never asks for more than limit + 1 bytes in all. With a limit of 1000, reads of 512 and
        // then 489 reach 1001 and the loop ends, so a size above the limit means the file is too
        // long.
        const auto wanted = std::min(buffer.size(), limit + 1 - read.bytes.size());
        const auto count = ::read(file.get(), buffer.data(), wanted);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return system_error_text(errno);
        }
        if (count == 0) {
            break;
        }
        read.bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return read;
}

} // namespace pebblewick
