#pragma once

#include "local_game/overlay_view.hpp"
#include "overlay/control.hpp"

#include <atomic>

namespace pebblewick::local_game {

// Reads focus mode from the overlay's control record once the tray has managed it; until then
// focus mode counts as off.
class ControlOverlayView final : public OverlayView {
  public:
    void manage(const overlay::Control& control) { m_control.store(&control); }

    [[nodiscard]] bool focus_mode() const override {
        const auto* control = m_control.load();
        return control != nullptr && control->focus_mode.load();
    }

  private:
    std::atomic<const overlay::Control*> m_control{nullptr};
};

} // namespace pebblewick::local_game
