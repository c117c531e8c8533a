#pragma once

#include "platform/key_capture.hpp"
#include "records/control_settings.hpp"

#include <array>
#include <string>

namespace pebblewick::keyboard {

// One capture's view of the bound keys: copied when the capture starts, so later changes of the
// settings wait for the next capture.
struct KeyHookState {
    std::array<std::string, controls::action_key_count> bindings;
    // Down as far as this capture has reported.
    std::array<bool, controls::action_key_count> pressed{};
};

struct PlayFlags {
    bool capturing = false;
    bool playing = false;
    bool in_room = false;
};

enum class KeyActionKind { none, stop, chat, key };

struct KeyAction {
    KeyActionKind kind = KeyActionKind::none;
    std::string name;
    bool down = false;

    friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

struct KeyDecision {
    // No other program may see the key.
    bool swallow = false;
    KeyAction action;
    // The capture's pressed flags after the key.
    std::array<bool, controls::action_key_count> pressed{};
};

// What one key change means to a running capture. Pure: the caller applies the result.
[[nodiscard]] KeyDecision decide_key(const platform::KeyRecord& key, const KeyHookState& hook,
                                     const PlayFlags& flags);

} // namespace pebblewick::keyboard
