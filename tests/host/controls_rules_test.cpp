/*
 * Tests the pure rules of the controls: parsing the toggle shortcut text, the set of names an
 * action key may have, and validate_controls, which checks six action keys and a toggle together.
 * Each is driven by a table whose rows become named tests. A refused shortcut parses to nullopt,
 * and a refused set gives an ErrorCode whose text the row names. Several validation rows break two
 * rules and expect the first rule's code, which pins the order of the checks.
 */
#include "controls/action_keys.hpp"
#include "controls/toggle_shortcut.hpp"
#include "controls/validate_controls.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace pebblewick::controls {
namespace {

// parsed is nullopt for text the parser must refuse.
struct ShortcutCase {
    std::string description;
    std::string text;
    std::optional<ToggleShortcut> parsed;
};

std::vector<ShortcutCase> shortcut_cases() {
    // Builds an expected hotkey. In the rows the modifier values follow the words: Ctrl+Alt 3,
    // Alt+Shift 5, Ctrl+Shift 6, all three 7. Key codes run from KeyA 0x41 to KeyZ 0x5A, Digit0
    // 0x30 to Digit9 0x39, and F1 0x70 to F12 0x7B, so F10 is 0x79.
    const auto hotkey = [](std::uint32_t modifiers, std::uint32_t key) {
        return std::optional(ToggleShortcut{.modifiers = modifiers, .virtual_key = key});
    };
    // Accepted rows keep the modifiers in the order Ctrl, Alt, Shift, with at least two distinct
    // ones, and end in KeyA–KeyZ, Digit0–Digit9 or F1–F12 without a leading zero. Each refused row
    // breaks one of these: a lone or repeated modifier, a wrong order or case, an empty or extra
    // part, a blank, or a key outside the ranges such as Escape, Numpad1 or F13.
    return {
        {"ctrl_shift_letter", "Ctrl+Shift+KeyG", hotkey(6, 0x47)},
        {"alt_shift_function", "Alt+Shift+F5", hotkey(5, 0x74)},
        {"all_three_digit", "Ctrl+Alt+Shift+Digit0", hotkey(7, 0x30)},
        {"ctrl_alt_first_letter", "Ctrl+Alt+KeyA", hotkey(3, 0x41)},
        {"last_letter", "Ctrl+Alt+KeyZ", hotkey(3, 0x5A)},
        {"last_digit", "Ctrl+Alt+Digit9", hotkey(3, 0x39)},
        {"first_function_key", "Ctrl+Alt+F1", hotkey(3, 0x70)},
        {"two_digit_function_key", "Ctrl+Alt+F10", hotkey(3, 0x79)},
        {"last_function_key", "Alt+Shift+F12", hotkey(5, 0x7B)},
        {"shift_alone", "Shift+KeyG", std::nullopt},
        {"ctrl_alone", "Ctrl+KeyG", std::nullopt},
        {"no_modifier", "KeyG", std::nullopt},
        {"shift_is_not_enough_with_itself", "Shift+Shift+KeyG", std::nullopt},
        {"out_of_order", "Shift+Ctrl+KeyG", std::nullopt},
        {"alt_before_ctrl", "Alt+Ctrl+KeyG", std::nullopt},
        {"repeated", "Ctrl+Ctrl+KeyG", std::nullopt},
        {"empty_part", "Ctrl++KeyG", std::nullopt},
        {"unknown_word", "Ctrl+Meta+KeyG", std::nullopt},
        {"lower_case_word", "ctrl+Shift+KeyG", std::nullopt},
        {"trailing_plus", "Ctrl+Shift+KeyG+", std::nullopt},
        {"no_key", "Ctrl+Shift+", std::nullopt},
        {"empty", "", std::nullopt},
        {"escape", "Ctrl+Alt+Escape", std::nullopt},
        {"lower_case_letter", "Ctrl+Alt+Keyg", std::nullopt},
        {"two_letters", "Ctrl+Alt+KeyGG", std::nullopt},
        {"numpad_is_no_toggle_key", "Ctrl+Alt+Numpad1", std::nullopt},
        {"function_zero", "Ctrl+Alt+F0", std::nullopt},
        {"function_leading_zero", "Ctrl+Alt+F01", std::nullopt},
        {"function_thirteen", "Ctrl+Alt+F13", std::nullopt},
        {"function_no_number", "Ctrl+Alt+F", std::nullopt},
        {"function_not_a_number", "Ctrl+Alt+F1a", std::nullopt},
        {"blank_around", "Ctrl+Alt+F1 ", std::nullopt},
        {"letter_beyond_ascii", "Ctrl+Alt+Key\xC3\x89", std::nullopt},
    };
}

class ToggleShortcutTest : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(ToggleShortcutTest, ParsesToTheHotkeyItNames) {
    // Compares the whole optional, so a refused text must give nullopt and an accepted one the
    // exact modifiers and key.
    EXPECT_EQ(parse_toggle_shortcut(GetParam().text), GetParam().parsed);
}

INSTANTIATE_TEST_SUITE_P(Controls, ToggleShortcutTest, ::testing::ValuesIn(shortcut_cases()),
                         [](const auto& row) { return row.param.description; });

// Builds every accepted name: 26 letters, 10 Digit and 10 Numpad keys, four arrows and Space, 51
// in all.
std::vector<std::string> all_action_keys() {
    std::vector<std::string> keys;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        keys.push_back(std::string("Key") + letter);
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
        keys.push_back(std::string("Digit") + digit);
        keys.push_back(std::string("Numpad") + digit);
    }
    for (const char* named : {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Space"}) {
        keys.emplace_back(named);
    }
    return keys;
}

TEST(ActionKeys, AreExactlyTheFiftyOneNames) {
    const auto keys = all_action_keys();
    ASSERT_EQ(keys.size(), 51U);
    for (const auto& key : keys) {
        EXPECT_TRUE(is_action_key(key)) << key;
    }
    // Near misses: wrong case, missing or extra characters, a trailing blank, keys outside the set
    // such as Escape or F1, and non-ASCII bytes after a valid prefix.
    for (const char* other :
         {"",       "Key",     "KeyAA",    "Keya",      "keyA",        "Digit",        "Digit10",
          "Numpad", "NumpadA", "Numpad10", "arrowUp",   "ArrowUP",     "Space ",       "Escape",
          "Enter",  "F1",      "Tab",      "ShiftLeft", "Key\xC3\x89", "Digit\xD9\xA1"}) {
        EXPECT_FALSE(is_action_key(other)) << other;
    }
}

// The six keys of a valid set, each key moved to every action in turn.
TEST(ActionKeys, AnyOfThemDrivesAnyAction) {
    // A valid base of six distinct keys: arrows for the four moves and two letters.
    const std::vector<std::string> base{"ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight", "KeyZ", "KeyX"};
    for (const auto& key : all_action_keys()) {
        for (std::size_t action = 0; action < base.size(); ++action) {
            auto keys = base;
            // A key already in the base would either duplicate another action's key or leave the
            // set unchanged, so it is skipped.
            if (std::ranges::find(keys, key) != keys.end()) {
                continue;
            }
            keys[action] = key;
            SCOPED_TRACE(key + " for action " + std::to_string(action));
            // Every remaining placement of each of the 51 keys must validate with a fixed valid
            // toggle.
            EXPECT_TRUE(std::holds_alternative<ControlSettings>(validate_controls(keys, "Ctrl+Shift+KeyG")));
        }
    }
}

// An empty code means validation must succeed and hand back the keys and toggle as given.
// Otherwise the code is the expected ErrorCode text.
struct ValidateCase {
    std::string description;
    std::vector<std::string> keys;
    std::string toggle;
    // Empty: the settings are the keys and the toggle unchanged.
    std::string code;
};

std::vector<ValidateCase> validate_cases() {
    const std::vector<std::string> wasd{"KeyW", "KeyA", "KeyS", "KeyD", "Space", "Numpad0"};
    // Copies the valid set with one slot replaced, so each row breaks only the rule it names. For
    // example, with(5, "Space") gives slot 5 the key slot 4 already holds.
    auto with = [&wasd](std::size_t index, std::string key) {
        auto keys = wasd;
        keys[index] = std::move(key);
        return keys;
    };
    // The check order is: exactly six keys first, then every key's name, then duplicates, then the
    // toggle. In bad_key_before_duplicate, KeyW is duplicated at the start, yet the row expects
    // INVALID_KEY for the Enter at the end, so every name is checked before any duplicate.
    return {
        {"valid", wasd, "Alt+Shift+F12", ""},
        {"toggle_may_share_a_key_letter", wasd, "Ctrl+Alt+KeyW", ""},
        {"five_keys", {"KeyW", "KeyA", "KeyS", "KeyD", "Space"}, "Alt+Shift+F12", "INVALID_CONTROLS"},
        {"seven_keys",
         {"KeyW", "KeyA", "KeyS", "KeyD", "Space", "Numpad0", "KeyJ"},
         "Alt+Shift+F12",
         "INVALID_CONTROLS"},
        {"no_keys", {}, "Shift+KeyG", "INVALID_CONTROLS"},
        {"escape", with(3, "Escape"), "Alt+Shift+F12", "INVALID_KEY"},
        {"empty_key", with(0, ""), "Alt+Shift+F12", "INVALID_KEY"},
        {"bad_key_before_duplicate",
         {"KeyW", "KeyW", "KeyS", "KeyD", "Space", "Enter"},
         "Alt+Shift+F12",
         "INVALID_KEY"},
        {"melee_and_stone_equal", with(5, "Space"), "Alt+Shift+F12", "DUPLICATE_KEY"},
        {"first_and_last_equal", with(5, "KeyW"), "Alt+Shift+F12", "DUPLICATE_KEY"},
        {"duplicate_before_bad_toggle", with(1, "KeyW"), "Shift+KeyG", "DUPLICATE_KEY"},
        {"bad_toggle", wasd, "Shift+KeyG", "INVALID_SHORTCUT"},
        {"six_keys_checked_before_toggle", {"KeyW"}, "", "INVALID_CONTROLS"},
    };
}

class ValidateControlsTest : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(ValidateControlsTest, FirstFailureWins) {
    const auto& c = GetParam();
    const auto validated = validate_controls(c.keys, c.toggle);
    if (c.code.empty()) {
        const auto* settings = std::get_if<ControlSettings>(&validated);
        ASSERT_NE(settings, nullptr);
        // The settings keep the keys in the given order.
        EXPECT_TRUE(std::ranges::equal(settings->keys, c.keys));
        EXPECT_EQ(settings->toggle, c.toggle);
    } else {
        const auto* code = std::get_if<ErrorCode>(&validated);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->text(), c.code);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, ValidateControlsTest, ::testing::ValuesIn(validate_cases()),
                         [](const auto& row) { return row.param.description; });

} // namespace
} // namespace pebblewick::controls
