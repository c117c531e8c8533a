#pragma once

namespace pebblewick::local_game {

// What local play reads of the overlay's control record.
class OverlayView {
  public:
    virtual ~OverlayView() = default;
    // False as long as the control record is not managed yet.
    [[nodiscard]] virtual bool focus_mode() const = 0;
};

} // namespace pebblewick::local_game
