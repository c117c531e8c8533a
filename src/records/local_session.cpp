/*
 * Tracks which overlay window owns readiness through a weak pointer behind its own mutex, so that
 * setting and clearing readiness never interleave.
 */
#include "records/local_session.hpp"

namespace pebblewick::local_game {

void LocalSession::set_overlay_ready(const std::shared_ptr<platform::Window>& reporter, bool ready) {
    std::lock_guard lock(m_ready_owner_mutex);
    m_ready_owner = ready ? std::weak_ptr(reporter) : std::weak_ptr<platform::Window>();
    overlay_ready.exchange(ready);
}

bool LocalSession::clear_overlay_ready_of(const platform::Window& destroyed) {
    std::lock_guard lock(m_ready_owner_mutex);
    const auto owner = m_ready_owner.lock();
    // An expired owner counts as no owner, so readiness is cleared in that case too.
    if (owner && owner.get() != &destroyed) {
        return false;
    }
    m_ready_owner.reset();
    overlay_ready.exchange(false);
    return true;
}

} // namespace pebblewick::local_game
