#pragma once

#include "platform/drag_hook.hpp"
#include "platform/key_capture.hpp"
#include "support/file_descriptor.hpp"

#include <atomic>
#include <memory>

namespace pebblewick::gtk {

// Wakes a capture or drag hook loop that polls `fd()` beside its X connection.
class EventFdWaker final : public platform::KeyCaptureWaker, public platform::DragHookWaker {
  public:
    [[nodiscard]] static Result<std::shared_ptr<EventFdWaker>> create();
    explicit EventFdWaker(FileDescriptor fd) : m_fd(std::move(fd)) {}

    [[nodiscard]] Result<void> post_quit() override;
    [[nodiscard]] Result<void> post_wake() override;

    [[nodiscard]] int fd() const { return m_fd.get(); }
    [[nodiscard]] bool quit_posted() const { return m_quit.load(); }
    // Answers whether a wake was posted since the last call.
    [[nodiscard]] bool take_wake() { return m_woken.exchange(false); }
    // Empties the descriptor so that the next poll blocks until the next post.
    void drain();

  private:
    [[nodiscard]] Result<void> signal();

    FileDescriptor m_fd;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_woken{false};
};

} // namespace pebblewick::gtk
