/*
 * Wakes a poll loop through an eventfd. post_quit and post_wake set their atomic flag before
 * adding one to the counter, so a loop woken by the descriptor already sees the flag. drain reads
 * the counter back to zero.
 */
#include "platform/gtk/eventfd_waker.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pebblewick::gtk {

Result<std::shared_ptr<EventFdWaker>> EventFdWaker::create() {
    FileDescriptor fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!fd.valid()) {
        return error(std::string("eventfd: ") + std::strerror(errno));
    }
    return std::make_shared<EventFdWaker>(std::move(fd));
}

Result<void> EventFdWaker::post_quit() {
    m_quit.store(true);
    return signal();
}

Result<void> EventFdWaker::post_wake() {
    m_woken.store(true);
    return signal();
}

// One read of a non-semaphore eventfd returns the whole count and resets it. On this non-blocking
// descriptor an empty counter makes the read fail with EAGAIN, and that failure is ignored.
void EventFdWaker::drain() {
    std::uint64_t count = 0;
    static_cast<void>(::read(m_fd.get(), &count, sizeof count));
}

Result<void> EventFdWaker::signal() {
    const std::uint64_t one = 1;
    // A write that would overflow the counter fails with EAGAIN on a non-blocking eventfd and is
    // returned as an error.
    if (::write(m_fd.get(), &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
        return error(std::string("eventfd write: ") + std::strerror(errno));
    }
    return {};
}

} // namespace pebblewick::gtk
