#pragma once

#include "keyboard/keyboard.hpp"
#include "support/result.hpp"

#include <chrono>

namespace pebblewick::keyboard {

// Ends any earlier capture and starts a new "game-input" thread with the current bindings. On
// success `capturing` is set and the thread reports "local-play" once it is current; the call
// never waits for it. Fails with "CONTROLS_UNAVAILABLE" or the reason no thread could start.
[[nodiscard]] Result<void> start_key_capture(Keyboard& keyboard);

// Ends the current capture, if any, and clears `capturing`; never waits for the thread.
void stop_key_capture(Keyboard& keyboard);

// Waits until every capture thread started so far has finished, at most `deadline`; true when
// none is left.
[[nodiscard]] bool wait_for_capture_threads(KeyboardThreadState& threads, std::chrono::milliseconds deadline);

// Keeps every capture thread that has not run yet away from the parts, and waits until none is
// still working on them, however long that takes; `on_slow` runs once if one still is after
// `patience`. Whoever owns the parts a capture reaches calls it (after a stop) before letting them go.
void close_capture_threads(KeyboardThreadState& threads, std::chrono::milliseconds patience,
                           const ThreadGate::OnSlow& on_slow);

// Play began or ended: the current capture takes or gives back the keys of play.
void refresh_key_grabs(Keyboard& keyboard);

} // namespace pebblewick::keyboard
