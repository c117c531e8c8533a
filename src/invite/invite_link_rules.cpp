/*
 * Checks a page-supplied invite link by parsing it as a web URL, then testing its length,
 * credentials, query, fragment and the shape of its join path.
 */
#include "invite/invite_link_rules.hpp"

#include "invite/web_url.hpp"

#include <algorithm>
#include <cstddef>

namespace pebblewick::invite {
namespace {

constexpr std::size_t max_link_bytes = 2048;
constexpr std::string_view join_prefix = "/join/";
constexpr std::size_t token_length = 43;

bool is_token_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

bool contains_non_token_char(std::string_view text) {
    return !std::ranges::all_of(text, is_token_char);
}

bool is_publishable_invite_link(std::string_view link) {
    const auto url = parse_web_url(link);
    // The prefix test runs on the resolved path, so "/a/../join/..." qualifies like "/join/...".
    // The length test comes after the parse, but a link over the limit is rejected either way.
    if (!url || !url->path.starts_with(join_prefix) || link.size() > max_link_bytes) {
        return false;
    }
    if (url->has_user_name || url->has_password || url->has_query || url->has_fragment) {
        return false;
    }
    // Example: "/join/" plus 43 token characters makes a 49-byte path; anything longer or shorter,
    // or with a byte outside the token set, fails.
    return url->path.size() == join_prefix.size() + token_length &&
           !contains_non_token_char(std::string_view(url->path).substr(join_prefix.size()));
}

} // namespace pebblewick::invite
