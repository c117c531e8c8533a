/*
 * Reads and writes the controls file. The file holds seven name=value lines in fixed order: up,
 * left, down, right, melee, stone, then toggle. Parsing needs that exact count and order and runs
 * the same validation as the command, so a file is taken whole or not at all. Writing emits the
 * same layout with a line feed after every line, which split_lines reads back as seven lines.
 */
#include "controls/controls_file.hpp"

#include "controls/validate_controls.hpp"

#include <array>
#include <vector>

namespace pebblewick::controls {
namespace {

constexpr std::size_t field_count = action_key_count + 1;
constexpr std::array<std::string_view, field_count> field_names = {"up",    "left",  "down",  "right",
                                                                   "melee", "stone", "toggle"};

// Only a line feed ends a line, and only a carriage return right before one belongs to the
// ending: a carriage return at the very end stays in the last line's value.
std::vector<std::string_view> split_lines(std::string_view text) {
    // A final line feed adds no empty line: "up=KeyW\n" yields one line, so written files parse
    // back.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto feed = text.find('\n');
        if (feed == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        auto line = text.substr(0, feed);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(feed + 1);
    }
    return lines;
}

std::optional<std::string_view> value_of(std::string_view line, std::string_view name) {
    // The name must be followed directly by '='; "up" alone fails the size test, while "up="
    // passes with an empty value left to validation.
    if (line.size() <= name.size() || !line.starts_with(name) || line[name.size()] != '=') {
        return std::nullopt;
    }
    return line.substr(name.size() + 1);
}

} // namespace

std::optional<ControlSettings> parse_controls_file(std::string_view text) {
    const auto lines = split_lines(text);
    // A missing, extra or blank line rejects the whole file.
    if (lines.size() != field_count) {
        return std::nullopt;
    }
    std::array<std::string, action_key_count> keys;
    std::string_view toggle;
    for (std::size_t field = 0; field < field_count; ++field) {
        const auto value = value_of(lines[field], field_names[field]);
        if (!value) {
            return std::nullopt;
        }
        if (field < action_key_count) {
            keys[field] = *value;
        } else {
            toggle = *value;
        }
    }
    // Validation may still reject a well-formed file, such as one with an unknown key name; the
    // caller then gets nullopt, as for a malformed file.
    auto validated = validate_controls(keys, toggle);
    if (auto* settings = std::get_if<ControlSettings>(&validated)) {
        return std::move(*settings);
    }
    return std::nullopt;
}

std::string controls_file_text(const ControlSettings& settings) {
    std::string text;
    for (std::size_t field = 0; field < field_count; ++field) {
        text += field_names[field];
        text += '=';
        // Only the last field, past the action keys, is the toggle.
        text += field < action_key_count ? settings.keys[field] : settings.toggle;
        text += '\n';
    }
    return text;
}

} // namespace pebblewick::controls
