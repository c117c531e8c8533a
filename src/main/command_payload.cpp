/*
 * Turns a command's raw argument text into JSON, checking size, emptiness, UTF-8 and nesting depth
 * before parsing, so the parser only sees bounded, well-encoded text. nesting_depth scans the text
 * once and reports the deepest bracket level outside string literals.
 */
#include "main/command_payload.hpp"

#include "main/command_arguments.hpp"
#include "support/utf8.hpp"

#include <algorithm>
#include <string>

namespace pebblewick {
namespace {

// Brackets inside strings do not nest, so the scan follows string literals and their escapes.
std::size_t nesting_depth(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Only opening brackets raise the depth; for [[{}]] the deepest level is 3.
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

} // namespace

Result<nlohmann::json> parse_payload(std::string_view command, std::string_view raw) {
    // The whole argument text has no key of its own; refusals name it "args".
    const arguments::Site site{command, "args"};
    // The size check comes first, so oversized text is never scanned.
    if (raw.size() > max_payload_bytes) {
        return arguments::invalid(site, "payload of " + std::to_string(raw.size()) +
                                            " bytes exceeds the limit of " +
                                            std::to_string(max_payload_bytes) + " bytes");
    }
    // Empty text becomes an empty object rather than a parse error.
    if (raw.empty()) {
        return nlohmann::json::object();
    }
    if (!is_valid_utf8(raw)) {
        return arguments::invalid(site, "payload is not valid UTF-8");
    }
    if (nesting_depth(raw) > max_payload_depth) {
        return arguments::invalid(site, "payload nests deeper than " + std::to_string(max_payload_depth) +
                                            " levels");
    }
    // With exceptions off, a parse error yields a discarded value instead of a throw.
    auto parsed = nlohmann::json::parse(raw, nullptr, false);
    if (parsed.is_discarded()) {
        return arguments::invalid(site, "payload is not valid JSON");
    }
    return parsed;
}

} // namespace pebblewick
