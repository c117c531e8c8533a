/*
 * Finds a deep link in a process's arguments. The text must have an RFC 3986 scheme and no
 * whitespace or control bytes, and that scheme must match a registered one regardless of case. The
 * link is then returned with its scheme lower-cased and the rest unchanged.
 */
#include "platform/deep_links.hpp"

#include <algorithm>
#include <cctype>

namespace pebblewick::platform {
namespace {

char ascii_lower(char c) {
    // The cast to unsigned char keeps negative char values out of tolower, where they are
    // undefined.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// RFC 3986: scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), then ":". A URL holds no
// whitespace or control characters; anything else is left to the page that reads the link.
std::optional<std::string> url_scheme(std::string_view text) {
    const auto colon = text.find(':');
    // A colon at position 0 would mean an empty scheme, which the grammar forbids.
    if (colon == std::string_view::npos || colon == 0) {
        return std::nullopt;
    }
    const auto is_scheme_char = [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
    };
    const std::string_view scheme = text.substr(0, colon);
    if (std::isalpha(static_cast<unsigned char>(scheme.front())) == 0 ||
        !std::ranges::all_of(scheme, is_scheme_char)) {
        return std::nullopt;
    }
    // The whole text is checked, not only the scheme; bytes above 0x7f, such as UTF-8, pass.
    if (std::ranges::any_of(text, [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) {
        return std::nullopt;
    }
    std::string lower(scheme);
    std::ranges::transform(lower, lower.begin(), ascii_lower);
    return lower;
}

} // namespace

std::optional<std::string> deep_link_in_args(const std::vector<std::string>& args,
                                             const std::vector<std::string>& schemes) {
    // Only the program path plus exactly one argument counts; a URL among other arguments is not
    // taken as a link.
    if (args.size() != 2) {
        return std::nullopt;
    }
    const std::string& candidate = args[1];
    const auto scheme = url_scheme(candidate);
    if (!scheme) {
        return std::nullopt;
    }
    const bool registered = std::ranges::any_of(schemes, [&](const std::string& registered_scheme) {
        // Only the registered side is lowered here, because the candidate's scheme already is: a
        // registered "PebbleWick" matches "PEBBLEWICK:x".
        return std::ranges::equal(registered_scheme, *scheme,
                                  [](char a, char b) { return ascii_lower(a) == b; });
    });
    if (!registered) {
        return std::nullopt;
    }
    // Example: "PebbleWick:join?Room" becomes "pebblewick" + ":join?Room", so only the scheme
    // changes case.
    return *scheme + candidate.substr(scheme->size());
}

} // namespace pebblewick::platform
