/*
 * Tests decide_key, which takes one key record, the hook's bindings and pressed flags, and the
 * play flags, and answers whether to swallow the key, what action to take and the pressed flags
 * afterwards. Each table row builds a fresh hook with the six default bindings and only KeyZ
 * (index 4) optionally held, so no state carries over between rows, and it checks swallow, action
 * and that one flag. A separate test shows that a press of one binding leaves the other bindings'
 * flags as they were.
 */
#include "keyboard/decide_key.hpp"

#include <gtest/gtest.h>

namespace pebblewick::keyboard {
namespace {

using platform::KeyRecord;

// Both flags a bound key needs are set, outside a room, so a slash here is passed through rather
// than turned into chat.
constexpr PlayFlags playing{.capturing = true, .playing = true, .in_room = false};
// Same as playing but in a room; these are the only flags under which the slash rows expect a chat
// action.
constexpr PlayFlags in_room{.capturing = true, .playing = true, .in_room = true};

KeyRecord key(std::string name, bool down) {
    return KeyRecord{.name = std::move(name), .down = down};
}
KeyRecord with_modifier(KeyRecord record) {
    record.modifier = true;
    return record;
}
KeyRecord with_shift(KeyRecord record) {
    record.shift = true;
    return record;
}
KeyRecord escape(bool down) {
    KeyRecord record;
    record.down = down;
    record.escape = true;
    return record;
}
KeyRecord slash() {
    KeyRecord record;
    record.down = true;
    record.slash = true;
    return record;
}

// The default bindings; KeyZ (melee, index 4) is held in the cases that say so.
KeyHookState hook(bool z_held = false) {
    // Binding order gives each key its index into pressed: ArrowUp is 0 and KeyZ is 4.
    KeyHookState state{.bindings = {"ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX"}};
    state.pressed[4] = z_held;
    return state;
}

// One row: the incoming key, whether KeyZ was held beforehand, the flags, and the expected
// swallow, action and KeyZ flag afterwards.
struct DecideCase {
    const char* name;
    KeyRecord key;
    bool z_held;
    PlayFlags flags;
    bool swallow;
    KeyAction action;
    bool z_held_after;
};

// Expected actions: none for keys passed through or swallowed silently, stop for escape, chat for
// slash in a room, and report for a bound key's press or release.
const KeyAction none{};
const KeyAction stop{.kind = KeyActionKind::stop, .name = {}, .down = false};
const KeyAction chat{.kind = KeyActionKind::chat, .name = {}, .down = false};
KeyAction report(std::string name, bool down) {
    return KeyAction{.kind = KeyActionKind::key, .name = std::move(name), .down = down};
}

class DecideKeyTest : public ::testing::TestWithParam<DecideCase> {};

TEST_P(DecideKeyTest, DecidesAsTheCaseSays) {
    const auto& c = GetParam();
    const auto decision = decide_key(c.key, hook(c.z_held), c.flags);
    EXPECT_EQ(decision.swallow, c.swallow);
    EXPECT_EQ(decision.action, c.action);
    // Only KeyZ's flag is checked; e.g. a press of KeyZ from not held must leave it true, while an
    // escape must leave it as it was, held or not.
    EXPECT_EQ(decision.pressed[4], c.z_held_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecideKeyTest,
    ::testing::Values(
        DecideCase{"bound_press_reports", key("KeyZ", true), false, playing, true, report("KeyZ", true),
                   true},
        DecideCase{"repeat_is_swallowed_silently", key("KeyZ", true), true, playing, true, none, true},
        DecideCase{"release_of_reported_press", key("KeyZ", false), true, playing, true,
                   report("KeyZ", false), false},
        DecideCase{"release_with_modifier_still_reported", with_modifier(key("KeyZ", false)), true, playing,
                   true, report("KeyZ", false), false},
        DecideCase{"release_never_reported_passes", key("KeyZ", false), false, playing, false, none, false},
        DecideCase{"ctrl_z_passes", with_modifier(key("KeyZ", true)), false, playing, false, none, false},
        DecideCase{"shift_is_no_modifier", with_shift(key("KeyZ", true)), false, playing, true,
                   report("KeyZ", true), true},
        DecideCase{"unbound_key_passes", key("KeyQ", true), false, playing, false, none, false},
        DecideCase{"key_without_name_passes", key("", true), false, playing, false, none, false},
        DecideCase{"not_playing_passes", key("KeyZ", true), false, PlayFlags{.capturing = true}, false, none,
                   false},
        DecideCase{"not_capturing_passes", key("KeyZ", true), false, PlayFlags{.playing = true}, false, none,
                   false},
        DecideCase{"escape_stops", escape(true), false, playing, true, stop, false},
        DecideCase{"escape_release_passes", escape(false), false, playing, false, none, false},
        DecideCase{"escape_with_modifier_passes", with_modifier(escape(true)), false, playing, false, none,
                   false},
        DecideCase{"escape_with_shift_stops", with_shift(escape(true)), false, playing, true, stop, false},
        DecideCase{"escape_keeps_held_flags", escape(true), true, playing, true, stop, true},
        DecideCase{"slash_in_room_asks_for_chat", slash(), false, in_room, true, chat, false},
        DecideCase{"slash_out_of_room_passes", slash(), false, playing, false, none, false},
        DecideCase{"shift_slash_passes", with_shift(slash()), false, in_room, false, none, false},
        DecideCase{"ctrl_slash_passes", with_modifier(slash()), false, in_room, false, none, false}),
    [](const ::testing::TestParamInfo<DecideCase>& case_info) { return std::string(case_info.param.name); });

TEST(DecideKeyBindings, EachBindingKeepsItsOwnFlag) {
    // KeyZ starts held; pressing ArrowUp must set index 0 and still leave KeyZ held at index 4.
    auto state = hook(true);
    const auto decision = decide_key(key("ArrowUp", true), state, playing);
    EXPECT_EQ(decision.action, report("ArrowUp", true));
    EXPECT_TRUE(decision.pressed[0]);
    EXPECT_TRUE(decision.pressed[4]);
}

} // namespace
} // namespace pebblewick::keyboard
