#include "support/atomic_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace pebblewick {
namespace {

Error system_error(std::string_view action, const std::filesystem::path& path) {
    return error(std::string(action) + " " + path.string() + ": " + std::generic_category().message(errno));
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }

    // close() can report a delayed write error, so the write path closes explicitly and checks it.
    [[nodiscard]] bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

  private:
    int m_fd;
};

Result<void> write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return system_error("Could not write", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Result<void> write_and_flush(const std::filesystem::path& temporary, std::string_view bytes) {
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.valid()) {
        return system_error("Could not create", temporary);
    }
    if (auto written = write_all(file.get(), bytes, temporary); !written.ok()) {
        return written;
    }
    if (::fsync(file.get()) != 0) {
        return system_error("Could not flush", temporary);
    }
    if (!file.close()) {
        return system_error("Could not close", temporary);
    }
    return {};
}

} // namespace

Result<void> replace_file_atomically(const std::filesystem::path& target,
                                     const std::filesystem::path& temporary, std::string_view bytes) {
    if (auto written = write_and_flush(temporary, bytes); !written.ok()) {
        ::unlink(temporary.c_str());
        return written;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        auto failure = system_error("Could not replace", target);
        ::unlink(temporary.c_str());
        return failure;
    }
    // The rename itself lives in the folder; without this a power loss can bring the old file back.
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid() || ::fsync(directory.get()) != 0) {
        return system_error("Could not flush", folder);
    }
    return {};
}

} // namespace pebblewick
