#pragma once

#include "platform/window.hpp"

#include <atomic>
#include <memory>
#include <mutex>

namespace pebblewick::local_game {

// The host's flags of local play. Each flag is read and written on its own (sequentially
// consistent); no lock guards the three together.
class LocalSession {
  public:
    std::atomic<bool> overlay_ready{false};
    std::atomic<bool> playing{false};
    std::atomic<bool> capturing{false};

    // Readiness belongs to the overlay window whose page reported it: a Destroyed event of an
    // older window that arrives after its replacement reported ready must not clear it.
    void set_overlay_ready(const std::shared_ptr<platform::Window>& reporter, bool ready);
    // Clears readiness unless another live window holds it; answers whether it cleared.
    [[nodiscard]] bool clear_overlay_ready_of(const platform::Window& destroyed);

    // Held while the capture starts and while play is stopped, so that a stop can never end a
    // capture that started after the stop cleared `capturing` (the flag would then claim a
    // capture that no longer runs).
    [[nodiscard]] std::unique_lock<std::mutex> lock_capture_transition() {
        return std::unique_lock(m_capture_transition);
    }

    // Play runs, or its keyboard capture is starting.
    [[nodiscard]] bool play_active() const { return playing.load() || capturing.load(); }

  private:
    std::mutex m_ready_owner_mutex;
    std::weak_ptr<platform::Window> m_ready_owner;
    std::mutex m_capture_transition;
};

} // namespace pebblewick::local_game
