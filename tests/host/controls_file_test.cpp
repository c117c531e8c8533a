/*
 * Checks read_controls and controls_file_text against files placed in a test folder. The accepted
 * form is seven name=value lines in a fixed order, each ending in LF or CRLF, the last optionally
 * without one. A missing file gives the defaults silently. Content that reads but breaks any rule
 * gives the defaults with one fixed message. A failed read, invalid UTF-8 or something other than
 * a regular file gives the defaults with "Could not read controls: " and the reason.
 */
#include "controls/controls_file.hpp"
#include "controls/read_controls.hpp"
#include "controls_test_support.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace pebblewick::controls {
namespace {

using testing::ControlsPlace;
using testing::wasd_file;
using testing::wasd_settings;

// The one diagnostic every well-read but malformed file gets, whatever rule it breaks.
const std::string invalid = "Invalid controls file, using defaults";

// A nullopt diagnostic means the choice must come without any message.
struct FileCase {
    std::string description;
    ControlsPlace place;
    std::string bytes;
    ControlSettings settings;
    std::optional<std::string> diagnostic;
};

// `wasd_file` with `from` replaced by `to` once.
std::string edited(std::string_view from, std::string_view to) {
    std::string text(wasd_file);
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Puts a CR before each LF, so "up=KeyW\n" becomes "up=KeyW\r\n".
std::string crlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// Concatenates text times times, so two-byte "\xC3\xA9" repeated 3000 times is 6000 bytes.
std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

std::vector<FileCase> file_cases() {
    const auto defaults = default_controls();
    // wasd_file ends in its one final LF, so this drops exactly that byte.
    const std::string without_final_feed(wasd_file.substr(0, wasd_file.size() - 1));
    auto stones = wasd_settings();
    // One key of each kind (arrow, space, digit, numpad, letter), to show that each kind is read.
    stones.keys = {"ArrowUp", "ArrowLeft", "Space", "Digit0", "Numpad9", "KeyQ"};
    const std::string stones_file = "up=ArrowUp\nleft=ArrowLeft\ndown=Space\nright=Digit0\nmelee=Numpad9\n"
                                    "stone=KeyQ\ntoggle=Alt+Shift+F12\n";
    // Only the left line ends in CRLF; the rest keep LF.
    const auto mixed_endings = edited("left=KeyA\n", "left=KeyA\r\n");
    // A CR counts only directly before an LF: a lone one, or two in a row, stays in the value and
    // fails. An extra empty line or an eighth line fails like a missing one. The 6000-byte case of
    // two-byte characters is reported as invalid, not as bad UTF-8, even when the length cut falls
    // inside a character.
    return {
        {"missing_is_silent_defaults", ControlsPlace::missing, "", defaults, std::nullopt},
        {"written_form", ControlsPlace::file, std::string(wasd_file), wasd_settings(), std::nullopt},
        {"written_defaults", ControlsPlace::file, controls_file_text(defaults), defaults, std::nullopt},
        {"every_kind_of_action_key", ControlsPlace::file, stones_file, stones, std::nullopt},
        {"crlf", ControlsPlace::file, crlf(wasd_file), wasd_settings(), std::nullopt},
        {"mixed_line_endings", ControlsPlace::file, mixed_endings, wasd_settings(), std::nullopt},
        {"no_final_line_feed", ControlsPlace::file, without_final_feed, wasd_settings(), std::nullopt},
        {"crlf_without_final_line_feed", ControlsPlace::file, crlf(without_final_feed), wasd_settings(),
         std::nullopt},
        {"extra_empty_line", ControlsPlace::file, std::string(wasd_file) + "\n", defaults, invalid},
        {"extra_empty_crlf_line", ControlsPlace::file, crlf(wasd_file) + "\r\n", defaults, invalid},
        {"lone_trailing_cr_stays_in_the_toggle", ControlsPlace::file, without_final_feed + "\r", defaults,
         invalid},
        {"cr_alone_ends_no_line", ControlsPlace::file, edited("up=KeyW\n", "up=KeyW\r"), defaults, invalid},
        {"two_cr_before_feed", ControlsPlace::file, edited("up=KeyW\n", "up=KeyW\r\r\n"), defaults, invalid},
        {"eighth_line", ControlsPlace::file, std::string(wasd_file) + "extra=KeyL\n", defaults, invalid},
        {"six_lines", ControlsPlace::file, edited("toggle=Alt+Shift+F12\n", ""), defaults, invalid},
        {"empty_file", ControlsPlace::file, "", defaults, invalid},
        {"only_a_line_feed", ControlsPlace::file, "\n", defaults, invalid},
        {"left_before_up", ControlsPlace::file, edited("up=KeyW\nleft=KeyA\n", "left=KeyA\nup=KeyW\n"),
         defaults, invalid},
        {"blanks_around_equals", ControlsPlace::file, edited("up=KeyW", "up = KeyW"), defaults, invalid},
        {"blank_after_equals", ControlsPlace::file, edited("up=KeyW", "up= KeyW"), defaults, invalid},
        {"blank_after_value", ControlsPlace::file, edited("up=KeyW", "up=KeyW "), defaults, invalid},
        {"blank_in_toggle", ControlsPlace::file, edited("Alt+Shift+F12", "Alt+Shift+F12 "), defaults,
         invalid},
        {"empty_value", ControlsPlace::file, edited("up=KeyW", "up="), defaults, invalid},
        {"name_alone", ControlsPlace::file, edited("up=KeyW", "up"), defaults, invalid},
        {"other_separator", ControlsPlace::file, edited("up=KeyW", "up:KeyW"), defaults, invalid},
        {"upper_case_name", ControlsPlace::file, edited("up=KeyW", "Up=KeyW"), defaults, invalid},
        {"longer_name", ControlsPlace::file, edited("up=KeyW", "upper=KeyW"), defaults, invalid},
        {"value_with_equals", ControlsPlace::file, edited("up=KeyW", "up==KeyW"), defaults, invalid},
        {"byte_order_mark", ControlsPlace::file, "\xEF\xBB\xBF" + std::string(wasd_file), defaults, invalid},
        {"duplicate_key_name", ControlsPlace::file, edited("left=KeyA", "up=KeyA"), defaults, invalid},
        {"melee_and_stone_both_z", ControlsPlace::file, edited("stone=KeyK", "stone=KeyJ"), defaults,
         invalid},
        {"escape_as_action", ControlsPlace::file, edited("up=KeyW", "up=Escape"), defaults, invalid},
        {"lower_case_action", ControlsPlace::file, edited("up=KeyW", "up=keyw"), defaults, invalid},
        {"shift_alone_toggle", ControlsPlace::file, edited("Alt+Shift+F12", "Shift+KeyG"), defaults, invalid},
        {"shift_ctrl_toggle", ControlsPlace::file, edited("Alt+Shift+F12", "Shift+Ctrl+KeyG"), defaults,
         invalid},
        {"escape_toggle", ControlsPlace::file, edited("Alt+Shift+F12", "Ctrl+Alt+Escape"), defaults, invalid},
        {"leading_zero_toggle", ControlsPlace::file, edited("Alt+Shift+F12", "Ctrl+Alt+F01"), defaults,
         invalid},
        {"nul_in_value", ControlsPlace::file, edited("up=KeyW", std::string("up=KeyW\0", 8)), defaults,
         invalid},
        {"far_too_long", ControlsPlace::file, std::string(wasd_file) + std::string(5000, 'x'), defaults,
         invalid},
        {"far_too_long_cut_inside_a_character", ControlsPlace::file, repeated("\xC3\xA9", 3000), defaults,
         invalid},
        {"not_utf8", ControlsPlace::file, edited("KeyW", "Key\xFF"), defaults,
         "Could not read controls: stream did not contain valid UTF-8"},
        {"truncated_utf8", ControlsPlace::file, std::string(wasd_file) + "\xE2\x82", defaults,
         "Could not read controls: stream did not contain valid UTF-8"},
        {"folder_in_its_place", ControlsPlace::folder, "", defaults,
         "Could not read controls: not a regular file"},
        {"fifo_in_its_place_never_blocks", ControlsPlace::fifo, "", defaults,
         "Could not read controls: not a regular file"},
    };
}

class ControlsFileTest : public testing::ControlsFolderTest,
                         public ::testing::WithParamInterface<FileCase> {};

TEST_P(ControlsFileTest, GivesTheSettingsOrTheDefaultsWithTheReason) {
    const auto& c = GetParam();
    place(c.place, c.bytes);

    const auto choice = read_controls(file());

    EXPECT_EQ(choice.settings, c.settings);
    EXPECT_EQ(choice.diagnostic, c.diagnostic);
    // Reading must never create the missing file.
    if (c.place == ControlsPlace::missing) {
        EXPECT_FALSE(std::filesystem::exists(file()));
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlsFileTest, ::testing::ValuesIn(file_cases()),
                         [](const auto& row) { return row.param.description; });

class ControlsReadTest : public testing::ControlsFolderTest {};

TEST_F(ControlsReadTest, UnresolvedFolderIsAReadFailure) {
    // An unresolved folder is a read failure carrying its error text.
    const auto choice = read_controls(Result<std::filesystem::path>(error("no home folder")));
    EXPECT_EQ(choice, (ControlsChoice{.settings = default_controls(),
                                      .diagnostic = "Could not read controls: no home folder"}));
}

TEST_F(ControlsReadTest, UnreadableFolderIsAReadFailure) {
    // file() is now a regular file, so a path beneath it fails with the system's "Not a
    // directory".
    place(ControlsPlace::file, "in the way");
    const auto choice = read_controls(file() / "controls");
    EXPECT_EQ(choice.diagnostic, "Could not read controls: Not a directory");
}

TEST(ControlsFileText, IsTheWrittenFormAndReadsBack) {
    EXPECT_EQ(controls_file_text(wasd_settings()), wasd_file);
    EXPECT_EQ(controls_file_text(default_controls()), "up=ArrowUp\nleft=ArrowLeft\ndown=ArrowDown\n"
                                                      "right=ArrowRight\nmelee=KeyZ\nstone=KeyX\n"
                                                      "toggle=Ctrl+Shift+KeyG\n");
    // Parsing the written text gives back the same settings, so save and load round-trip.
    EXPECT_EQ(parse_controls_file(controls_file_text(wasd_settings())), wasd_settings());
}

} // namespace
} // namespace pebblewick::controls
