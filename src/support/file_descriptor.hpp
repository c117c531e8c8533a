/*
 * Holds one descriptor and closes it when destroyed. A negative value counts as none, so a failed
 * open can be wrapped and then tested with valid().
 */
#pragma once

#include <unistd.h>
#include <utility>

namespace pebblewick {

// Owns one file descriptor and closes it with its scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        // Swapping hands the old descriptor to `other`, which closes it when it is destroyed.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }

  private:
    int m_fd;
};

} // namespace pebblewick
