/*
 * Decides, without side effects, what one key change means during play. Escape stops play, an
 * unmodified slash inside a room asks for chat, and a bound key is reported once per press and
 * once per release, with auto-repeats swallowed. Outside capturing play nothing is swallowed or
 * reported.
 */
#include "keyboard/decide_key.hpp"

#include <algorithm>
#include <iterator>

namespace pebblewick::keyboard {

KeyDecision decide_key(const platform::KeyRecord& key, const KeyHookState& hook, const PlayFlags& flags) {
    KeyDecision decision;
    decision.pressed = hook.pressed;
    if (!flags.capturing || !flags.playing) {
        return decision;
    }
    if (key.escape && key.down && !key.modifier) {
        decision.swallow = true;
        decision.action.kind = KeyActionKind::stop;
        return decision;
    }
    if (key.slash && key.down && !key.modifier && !key.shift && flags.in_room) {
        decision.swallow = true;
        decision.action.kind = KeyActionKind::chat;
        return decision;
    }
    if (key.name.empty()) {
        return decision;
    }
    const auto bound = std::find(hook.bindings.begin(), hook.bindings.end(), key.name);
    if (bound == hook.bindings.end()) {
        return decision;
    }
    // The binding's position picks its pressed flag; with duplicate bindings, only the first match
    // is ever used.
    auto& pressed = decision.pressed[static_cast<std::size_t>(std::distance(hook.bindings.begin(), bound))];
    // A modified press of a bound key passes through unreported and unswallowed, and its flag
    // stays as it was.
    if (key.down && key.modifier) {
        return decision;
    }
    if (key.down && pressed) {
        // Auto-repeat: the page already knows the key is down.
        decision.swallow = true;
        return decision;
    }
    if (!key.down && !pressed) {
        return decision;
    }
    pressed = key.down;
    decision.swallow = true;
    decision.action = KeyAction{.kind = KeyActionKind::key, .name = key.name, .down = key.down};
    return decision;
}

} // namespace pebblewick::keyboard
