/*
 * Parses a text as an absolute http or https URL along the lines of the URL standard's rules for
 * special schemes. It checks the scheme, skips leading slashes, cuts off the fragment and query,
 * splits user info from the authority, validates host and port, and resolves the path. Each step
 * narrows the view `rest`, so the order matters: the path is looked for only after "#" and "?" are
 * gone. Failing any character, host or port check gives no URL at all.
 */
#include "invite/web_url.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace pebblewick::invite {
namespace {

// ASCII-only lowering, independent of the C locale.
char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Special URLs treat a backslash as a slash.
bool is_slash(char c) {
    return c == '/' || c == '\\';
}

// Used for the scheme and for percent-encoded dot segments, which match in either case.
std::string lowered(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), ascii_lower);
    return lower;
}

std::optional<std::string> scheme_of(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    auto scheme = lowered(text.substr(0, colon));
    if (scheme != "http" && scheme != "https") {
        return std::nullopt;
    }
    return scheme;
}

// A number of 0 to 255 without a leading zero.
bool is_ipv4_part(std::string_view part) {
    // Example: "25" passes, "256" fails on its value, "07" on the leading zero and "1234" on its
    // length, which also keeps from_chars well inside int.
    if (part.empty() || part.size() > 3 || !std::ranges::all_of(part, is_digit) ||
        (part.size() > 1 && part.front() == '0')) {
        return false;
    }
    int value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    return value <= 255;
}

// A host whose last label is a number must be a dotted IPv4 address; this accepts the usual
// four-part decimal form only.
bool is_ipv4(std::string_view host) {
    // Splits at every dot, so an empty label becomes an empty part that is_ipv4_part rejects;
    // "1.2.3.4." yields five parts and fails.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t dot = host.find('.'); dot != std::string_view::npos; dot = host.find('.', start)) {
        parts.push_back(host.substr(start, dot - start));
        start = dot + 1;
    }
    parts.push_back(host.substr(start));
    return parts.size() == 4 && std::ranges::all_of(parts, is_ipv4_part);
}

// A single trailing dot is dropped before the last label is taken: "example.10." ends in "10", and
// "a.0x1f" counts as numeric through its hex prefix.
bool ends_in_number(std::string_view host) {
    if (host.ends_with('.')) {
        host.remove_suffix(1);
    }
    const auto dot = host.rfind('.');
    const auto last = dot == std::string_view::npos ? host : host.substr(dot + 1);
    return !last.empty() &&
           (std::ranges::all_of(last, is_digit) || last.starts_with("0x") || last.starts_with("0X"));
}

bool is_domain_char(char c) {
    constexpr std::string_view forbidden = " #%/:<>?@[\\]^|";
    // The range test also shuts out spaces, control bytes and non-ASCII bytes, whether char is
    // signed or not.
    return c > 0x20 && c < 0x7f && forbidden.find(c) == std::string_view::npos;
}

// Checks only the brackets, at least one colon and the allowed characters; "[::]", at four
// characters, is the shortest accepted.
bool is_ipv6_literal(std::string_view host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') {
        return false;
    }
    const auto inner = host.substr(1, host.size() - 2);
    return inner.find(':') != std::string_view::npos && std::ranges::all_of(inner, [](char c) {
               return is_digit(c) || (ascii_lower(c) >= 'a' && ascii_lower(c) <= 'f') || c == ':' || c == '.';
           });
}

bool is_valid_host(std::string_view host) {
    if (host.starts_with('[')) {
        return is_ipv6_literal(host);
    }
    if (host.empty() || !std::ranges::all_of(host, is_domain_char)) {
        return false;
    }
    return !ends_in_number(host) || is_ipv4(host);
}

// An empty port passes, and "0000" reads as 0. Leading zeros are dropped before the text
// comparison, so "080" counts as 80, while "065536" fails because "65536" sorts after "65535".
bool is_valid_port(std::string_view port) {
    if (!std::ranges::all_of(port, is_digit)) {
        return false;
    }
    const auto significant = port.substr(std::min(port.find_first_not_of('0'), port.size()));
    return significant.size() < 5 || (significant.size() == 5 && significant <= "65535");
}

// Host and port: the host ends at the last ":" outside an IPv6 literal.
bool is_valid_host_and_port(std::string_view host_and_port) {
    // A colon before the closing bracket lies inside the IPv6 literal, so "[::1]" is all host
    // while "[::1]:8080" splits at the last colon.
    const auto bracket = host_and_port.rfind(']');
    const auto colon = host_and_port.rfind(':');
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) {
        return is_valid_host(host_and_port);
    }
    return is_valid_host(host_and_port.substr(0, colon)) && is_valid_port(host_and_port.substr(colon + 1));
}

bool is_single_dot(std::string_view segment) {
    return segment == "." || lowered(segment) == "%2e";
}

// Percent-encoded dots match in any case, so "%2E." counts as "..".
bool is_double_dot(std::string_view segment) {
    const auto lower = lowered(segment);
    return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// Treats segments like a stack: ".." pops the previous one and "." is dropped, but either as the
// final segment leaves an empty segment so the trailing slash survives. Example: "/a/b/../c/."
// gives "/a/c/".
std::string resolved_path(std::string_view path) {
    std::vector<std::string_view> segments;
    // The path after the host always starts with a slash; drop it and read segment by segment.
    std::string_view rest = path.empty() ? path : path.substr(1);
    // An empty path still runs the loop once and pushes one empty segment, so it resolves to "/".
    while (true) {
        const auto slash = std::ranges::find_if(rest, is_slash);
        const auto segment = rest.substr(0, static_cast<std::size_t>(slash - rest.begin()));
        const bool last = slash == rest.end();
        if (is_double_dot(segment)) {
            if (!segments.empty()) {
                segments.pop_back();
            }
            if (last) {
                segments.emplace_back();
            }
        } else if (is_single_dot(segment)) {
            if (last) {
                segments.emplace_back();
            }
        } else {
            segments.push_back(segment);
        }
        if (last) {
            break;
        }
        // Skips the segment and its separator; a backslash separates too, so "/join\x" resolves to
        // "/join/x".
        rest = rest.substr(segment.size() + 1);
    }
    std::string resolved;
    for (const auto segment : segments) {
        resolved += '/';
        resolved += segment;
    }
    return resolved.empty() ? "/" : resolved;
}

} // namespace

std::optional<WebUrl> parse_web_url(std::string_view text) {
    // Any space, control byte or non-ASCII byte anywhere rejects the text before any parsing.
    if (!std::ranges::all_of(text, [](char c) { return c > 0x20 && c < 0x7f; })) {
        return std::nullopt;
    }
    auto scheme = scheme_of(text);
    if (!scheme) {
        return std::nullopt;
    }
    WebUrl url;
    url.scheme = std::move(*scheme);
    auto rest = text.substr(url.scheme.size() + 1);
    rest.remove_prefix(std::min(
        rest.size(), static_cast<std::size_t>(std::ranges::find_if_not(rest, is_slash) - rest.begin())));
    // The fragment is cut off first, so a "?" inside the fragment does not set has_query.
    url.has_fragment = rest.find('#') != std::string_view::npos;
    rest = rest.substr(0, rest.find('#'));
    url.has_query = rest.find('?') != std::string_view::npos;
    rest = rest.substr(0, rest.find('?'));

    // The authority runs to the first slash or backslash, or to the end when no path follows.
    const auto path_start = static_cast<std::size_t>(std::ranges::find_if(rest, is_slash) - rest.begin());
    auto authority = rest.substr(0, path_start);
    // The last "@" ends the user info, so "a@b@host" has the user "a@b"; "@host" and ":@host" set
    // neither flag, since each needs a nonempty part.
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const auto user_info = authority.substr(0, at);
        const auto colon = user_info.find(':');
        url.has_user_name = !user_info.substr(0, colon).empty();
        url.has_password = colon != std::string_view::npos && colon + 1 < user_info.size();
        authority.remove_prefix(at + 1);
    }
    if (!is_valid_host_and_port(authority)) {
        return std::nullopt;
    }
    url.path = resolved_path(rest.substr(path_start));
    return url;
}

} // namespace pebblewick::invite
