/*
 * Fuzzes the controls file reader and the toggle shortcut parser. When the input is accepted as a
 * file, its keys must be distinct action keys and its toggle must parse. The settings must
 * validate to themselves and write out to the input up to line endings, and that written text must
 * read back the same. Separately, the whole input is parsed as a shortcut, which must be the one
 * spelling of its hotkey. The input is also checked as a single action key name against the 51
 * listed here.
 */
#include "controls/action_keys.hpp"
#include "controls/controls_file.hpp"
#include "controls/toggle_shortcut.hpp"
#include "controls/validate_controls.hpp"
#include "harness/invariant.hpp"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace pebblewick::fuzz {
namespace {

using controls::ControlSettings;
using controls::ToggleShortcut;

// The one text that names `shortcut`; the grammar allows no other spelling of a hotkey.
std::string spelling_of(const ToggleShortcut& shortcut) {
    std::string text;
    // Modifiers are spelt in a fixed order, Ctrl, Alt, Shift, so any other order cannot equal the
    // accepted text.
    if ((shortcut.modifiers & controls::modifier_ctrl) != 0) {
        text += "Ctrl+";
    }
    if ((shortcut.modifiers & controls::modifier_alt) != 0) {
        text += "Alt+";
    }
    if ((shortcut.modifiers & controls::modifier_shift) != 0) {
        text += "Shift+";
    }
    const auto key = shortcut.virtual_key;
    if (key >= 'A' && key <= 'Z') {
        return text + "Key" + static_cast<char>(key);
    }
    if (key >= '0' && key <= '9') {
        return text + "Digit" + static_cast<char>(key);
    }
    // Any other key is spelt as a function key counted from 0x70, e.g. 0x70 gives F1 and 0x7B
    // gives F12.
    return text + "F" + std::to_string(key - 0x6F);
}

void check_shortcut(std::string_view text) {
    const auto shortcut = controls::parse_toggle_shortcut(text);
    if (!shortcut) {
        return;
    }
    const auto modifiers = shortcut->modifiers;
    require(modifiers == 3 || modifiers == 5 || modifiers == 6 || modifiers == 7,
            "an accepted shortcut has two or three modifiers, Ctrl or Alt among them");
    const auto key = shortcut->virtual_key;
    // Function keys 0x70 to 0x7B match the F1 to F12 spelling above.
    require((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || (key >= 0x70 && key <= 0x7B),
            "an accepted shortcut names a letter, a digit or F1 to F12");
    require(spelling_of(*shortcut) == text, "an accepted shortcut is the one spelling of its hotkey");
}

const std::set<std::string, std::less<>>& action_keys() {
    static const auto keys = [] {
        // Five named keys, 26 letters, 10 digits and 10 numpad digits make 51.
        std::set<std::string, std::less<>> all{"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Space"};
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            all.insert(std::string("Key") + letter);
        }
        for (char digit = '0'; digit <= '9'; ++digit) {
            all.insert(std::string("Digit") + digit);
            all.insert(std::string("Numpad") + digit);
        }
        return all;
    }();
    return keys;
}

// The accepted form: the written form, where any line feed may follow one carriage return and
// the last line feed may be missing.
std::string as_written(std::string_view text) {
    std::string written;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A carriage return is dropped only directly before a line feed; a lone one is kept, e.g.
        // "a\r\nb" becomes "a\nb\n".
        if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
            written += text[at];
        }
    }
    // An empty text stays empty rather than gaining a line feed.
    if (!written.empty() && written.back() != '\n') {
        written += '\n';
    }
    return written;
}

void check_accepted(std::string_view text, const ControlSettings& settings) {
    for (const auto& key : settings.keys) {
        require(action_keys().contains(key), "an accepted key is one of the 51 action keys");
    }
    // A set as large as the list means no key appears twice.
    require(std::set(settings.keys.begin(), settings.keys.end()).size() == settings.keys.size(),
            "accepted keys are six different keys");
    require(controls::parse_toggle_shortcut(settings.toggle).has_value(), "an accepted toggle parses");
    const auto validated = controls::validate_controls(settings.keys, settings.toggle);
    // validate_controls must give back settings, not its other alternative, and equal to these.
    require(std::get_if<ControlSettings>(&validated) != nullptr &&
                *std::get_if<ControlSettings>(&validated) == settings,
            "accepted settings validate to themselves");
    const auto written = controls::controls_file_text(settings);
    require(as_written(text) == written, "an accepted text is the written form up to line endings");
    require(controls::parse_controls_file(written) == settings, "the written form reads back the same");
}

} // namespace
} // namespace pebblewick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = pebblewick::controls::parse_controls_file(text);
    if (parsed) {
        pebblewick::fuzz::check_accepted(text, *parsed);
    }
    // Runs on every input, whether or not it parsed as a controls file.
    pebblewick::fuzz::check_shortcut(text);
    pebblewick::fuzz::require(pebblewick::controls::is_action_key(text) ==
                                  pebblewick::fuzz::action_keys().contains(text),
                              "the action keys are exactly the 51 names");
    return 0;
}
