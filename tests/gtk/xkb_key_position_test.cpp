/*
 * Checks how key_position maps XKB key names to web key codes. Letter, digit, numpad, space and
 * arrow positions get a code, while positions outside that set, malformed names and the empty name
 * map to an empty code. The second test checks the escape, slash, shift and modifier flags.
 */
#include "platform/gtk/xkb_key_position.hpp"

#include <gtest/gtest.h>

namespace pebblewick::gtk {
namespace {

TEST(XkbKeyPosition, NamesThePositionsPlayCanBind) {
    const std::pair<const char*, const char*> cases[] = {
        {"AE01", "Digit1"}, {"AE09", "Digit9"},    {"AE10", "Digit0"},    {"AD01", "KeyQ"},
        {"AD10", "KeyP"},   {"AC01", "KeyA"},      {"AC09", "KeyL"},      {"AB01", "KeyZ"},
        {"AB07", "KeyM"},   {"SPCE", "Space"},     {"KP0", "Numpad0"},    {"KP9", "Numpad9"},
        {"UP", "ArrowUp"},  {"LEFT", "ArrowLeft"}, {"DOWN", "ArrowDown"}, {"RGHT", "ArrowRight"},
        {"AE11", ""},       {"AC10", ""},          {"AB08", ""},          {"AB10", ""},
        {"AE00", ""},       {"AD1", ""},           {"ESC", ""},           {"KPDV", ""},
        {"", ""},
    };
    for (const auto& [xkb, code] : cases) {
        EXPECT_EQ(key_position(xkb).web_code, code) << xkb;
    }
}

TEST(XkbKeyPosition, MarksEscapeSlashAndTheModifiers) {
    EXPECT_TRUE(key_position("ESC").escape);
    EXPECT_TRUE(key_position("AB10").slash);
    // The keypad divide key is not marked as slash; only the AB10 position is.
    EXPECT_FALSE(key_position("KPDV").slash);
    for (const char* name : {"LCTL", "RCTL", "LALT", "RALT", "LWIN", "RWIN"}) {
        EXPECT_TRUE(key_position(name).modifier) << name;
        EXPECT_FALSE(key_position(name).shift) << name;
    }
    for (const char* name : {"LFSH", "RTSH"}) {
        EXPECT_TRUE(key_position(name).shift) << name;
        EXPECT_FALSE(key_position(name).modifier) << name;
    }
}

} // namespace
} // namespace pebblewick::gtk
