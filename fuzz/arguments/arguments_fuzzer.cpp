/*
 * Fuzzes the argument decoders of the overlay_drag_regions call. Each input is turned into page
 * arguments, and every decoder is run on a missing value, on the whole object and on chosen
 * members. Each must accept exactly its own JSON shape, keep the value unchanged, and on refusal
 * give UTF-8 text that names the command and the key. Accepted region lists are then converted
 * against six screen geometries, and each stored rectangle is checked against the overlay window
 * and the size limit.
 */
#include "bridge/command_arguments.hpp"
#include "drag/region_arguments.hpp"
#include "drag/region_limits.hpp"
#include "harness/invariant.hpp"
#include "harness/page_arguments.hpp"
#include "support/json_member.hpp"
#include "support/utf8.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace pebblewick::fuzz {
namespace {

// Every Site and every expected refusal text is built from this one name.
constexpr std::string_view command = "overlay_drag_regions";

// Every refusal reaches the page as a JSON string, and names the call and the key it is about.
template <typename Value> void check_refusal(const Result<Value>& decoded, std::string_view key) {
    // Accepted values carry no text to check.
    if (decoded.ok()) {
        return;
    }
    const auto& text = decoded.error().text;
    require(is_valid_utf8(text), "a refusal is UTF-8");
    // Two forms pass: an "invalid args" prefix before any detail, or the exact missing-key
    // sentence.
    const bool names_key =
        text.starts_with("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                         "`: ") ||
        text == "command " + std::string(command) + " missing required key " + std::string(key);
    require(names_key, "a refusal names the command and the key");
}

bool is_event_name(const std::string& name) {
    // Non-empty, with only ASCII letters, digits, '-', '/', ':' and '_'.
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '/' || c == ':' ||
               c == '_';
    });
}

// A null `value` stands for an absent key, so every decoder must refuse it.
void check_scalars(const PageJson* value) {
    const arguments::Site site{command, "value"};
    const auto flag = arguments::Bool{"value"}.decode(site, value);
    check_refusal(flag, "value");
    require(flag.ok() == (value != nullptr && value->is_boolean()), "Bool takes booleans only");
    require(!flag.ok() || flag.value() == value->get<bool>(), "Bool keeps the value");

    const auto number = arguments::Number{"value"}.decode(site, value);
    check_refusal(number, "value");
    require(number.ok() == (value != nullptr && value->is_number()), "Number takes numbers only");
    require(!number.ok() || (number.value().raw == *value && number.value().value == value->get<double>()),
            "Number keeps the value and the raw number");

    const auto text = arguments::Text{"value"}.decode(site, value);
    check_refusal(text, "value");
    require(text.ok() == (value != nullptr && value->is_string()), "Text takes strings only");
    require(!text.ok() || text.value() == value->get<std::string>(), "Text keeps the value");

    const auto texts = arguments::TextList{"value"}.decode(site, value);
    check_refusal(texts, "value");
    // An empty array counts as all texts, so TextList must accept [].
    const bool all_texts =
        value != nullptr && value->is_array() &&
        std::all_of(value->begin(), value->end(), [](const auto& item) { return item.is_string(); });
    require(texts.ok() == all_texts, "TextList takes arrays of strings only");
    require(!texts.ok() || PageJson(texts.value()) == *value, "TextList keeps the texts in order");

    const auto name = arguments::EventName{"value"}.decode(site, value);
    check_refusal(name, "value");
    // EventName is judged through Text: a non-string is refused, and so is a string with any other
    // character.
    require(name.ok() == (text.ok() && is_event_name(text.value())), "EventName takes event names only");

    const auto id = arguments::ListenerId{"value"}.decode(site, value);
    check_refusal(id, "value");
    // Only acceptance is checked here; which integers are refused is checked below.
    if (id.ok()) {
        require(value->is_number_integer() && *value == id.value(), "ListenerId keeps an integer value");
    }
    // E.g. 4294967295 must be accepted and 4294967296 refused.
    if (value != nullptr && value->is_number_unsigned()) {
        require(id.ok() == (value->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()),
                "ListenerId takes every unsigned 32-bit integer");
    }
    // A value such as 3.0 that parsed as a float is refused like 3.5, and so is -1.
    if (value != nullptr && (value->is_number_float() || (value->is_number_integer() && *value < 0))) {
        require(!id.ok(), "ListenerId refuses fractions and negative numbers");
    }
}

// A region is [id, left, top, right, bottom]: a string and then four numbers of any kind.
bool is_region_tuple(const PageJson& element) {
    return element.is_array() && element.size() == 5 && element[0].is_string() &&
           std::all_of(element.begin() + 1, element.end(),
                       [](const PageJson& edge) { return edge.is_number(); });
}

struct Screen {
    drag::OverlayGeometry geometry;
    bool usable;
};

// Windows on the left of the primary monitor have negative positions; a scale of zero or NaN
// comes from a window whose scale the desktop could not tell.
const Screen screens[] = {
    {{1.0, {0, 0}, {1920, 1080}}, true},
    {{1.5, {-1920, -40}, {2880, 1620}}, true},
    {{2.0, {2560, 0}, {3840, 2160}}, true},
    {{1.25, {0, 0}, {1, 1}}, true},
    {{0.0, {0, 0}, {1920, 1080}}, false},
    {{std::numeric_limits<double>::quiet_NaN(), {0, 0}, {1920, 1080}}, false},
};

// What the drag hook relies on: every stored rectangle is a real one inside the overlay window,
// no side longer than a character, with the scale it was measured in.
void check_stored(const std::vector<drag::RegionArgument>& regions, const Screen& screen) {
    const auto& geometry = screen.geometry;
    const auto stored = drag::to_screen_regions(regions, geometry);
    // Nothing may be stored for an unusable scale, whatever the list, nor for a list over the
    // limit.
    if (!screen.usable || regions.size() > drag::max_drag_regions) {
        require(!stored.has_value(), "no list is stored for too many regions or an unknown scale");
        return;
    }
    // A usable screen must store an empty list as an empty list.
    if (regions.empty()) {
        require(stored.has_value() && stored->empty(), "an empty list is always stored");
    }
    // Non-empty lists may still be refused; the checks below apply only to lists that were stored.
    if (!stored) {
        return;
    }
    require(stored->size() == regions.size(), "every region is stored");
    const double left_edge = geometry.outer.x;
    const double top_edge = geometry.outer.y;
    // Bounds begin at the outer position and reach one unit past the inner size, e.g. for the
    // second screen left >= -1920, right <= -1920 + 2880 + 1 = 961, bottom <= -40 + 1620 + 1 =
    // 1581.
    const double right_edge = left_edge + geometry.inner.width + 1.0;
    const double bottom_edge = top_edge + geometry.inner.height + 1.0;
    for (std::size_t index = 0; index < regions.size(); ++index) {
        const auto& region = (*stored)[index];
        require(region.id == regions[index].id, "a stored region keeps its id");
        require(!region.id.empty() && region.id.size() <= drag::max_region_id_bytes,
                "a stored id is in bounds");
        require(std::isfinite(region.left) && std::isfinite(region.top) && std::isfinite(region.right) &&
                    std::isfinite(region.bottom),
                "a stored region is finite");
        require(region.left < region.right && region.top < region.bottom, "a stored region is not empty");
        require(region.left >= left_edge && region.top >= top_edge && region.right <= right_edge &&
                    region.bottom <= bottom_edge,
                "a stored region lies in the overlay window");
        // The limit grows with the scale, so at 2.0 a side may be twice max_region_side; 1e-6
        // absorbs rounding in the product.
        const double side_limit = drag::max_region_side * geometry.scale + 1e-6;
        require(region.right - region.left <= side_limit && region.bottom - region.top <= side_limit,
                "a stored region is no larger than a character");
        require(region.scale == geometry.scale, "a stored region keeps the scale");
    }
}

void check_regions(const PageJson* value) {
    const arguments::Site site{command, "regions"};
    const auto regions = drag::Regions{"regions"}.decode(site, value);
    check_refusal(regions, "regions");
    // Every element must be a tuple for the list to be accepted, and an empty array counts as one.
    const bool tuples =
        value != nullptr && value->is_array() && std::all_of(value->begin(), value->end(), is_region_tuple);
    require(regions.ok() == tuples, "Regions takes lists of [id, left, top, right, bottom] only");
    if (!regions.ok()) {
        return;
    }
    // Position index in the decoded list matches element index in the JSON array, and raw keeps
    // the number as sent.
    for (std::size_t index = 0; index < regions.value().size(); ++index) {
        const auto& region = regions.value()[index];
        const auto& element = (*value)[index];
        require(region.id == element[0] && region.left.raw == element[1] && region.top.raw == element[2] &&
                    region.right.raw == element[3] && region.bottom.raw == element[4],
                "Regions keeps every value in its place");
    }
    // Each accepted list is tried on every screen, including both unusable ones.
    for (const auto& screen : screens) {
        check_stored(regions.value(), screen);
    }
}

void check(const PageJson& args) {
    check_scalars(nullptr);
    check_scalars(&args);
    // A member the input lacks comes back as a missing value and runs the null checks again.
    for (const auto* key : {"ready", "x", "playerId", "event", "handler"}) {
        check_scalars(find_member(args, key));
    }
    check_regions(nullptr);
    check_regions(&args);
    check_regions(find_member(args, "regions"));
}

} // namespace
} // namespace pebblewick::fuzz

// Inputs for which page_arguments gives nothing are skipped; the result is always 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto args = pebblewick::fuzz::page_arguments(pebblewick::fuzz::command, data, size)) {
        pebblewick::fuzz::check(*args);
    }
    return 0;
}
