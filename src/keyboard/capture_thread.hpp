#pragma once

#include "keyboard/keyboard.hpp"
#include "records/control_settings.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace pebblewick::keyboard {

// The body of one "game-input" thread, started with the bindings and generation of its capture.
void run_capture_thread(Keyboard& keyboard, const std::array<std::string, controls::action_key_count>& keys,
                        std::uint64_t generation);

} // namespace pebblewick::keyboard
