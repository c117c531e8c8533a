#pragma once

#include "support/result.hpp"

namespace pebblewick::local_game {

// The keyboard capture of play: its start sets the session's `capturing` (and clears it again
// when the start fails); its stop ends any capture and never waits for it.
class KeyCapture {
  public:
    virtual ~KeyCapture() = default;
    [[nodiscard]] virtual Result<void> start() = 0;
    virtual void stop() = 0;
};

} // namespace pebblewick::local_game
