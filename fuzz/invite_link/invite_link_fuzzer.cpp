/*
 * Fuzzes the rule that decides whether an invite link may be published, skipping every link it
 * refuses. For each accepted link it checks the shape: at most 2048 bytes, printable ASCII, an
 * http or https scheme in any letter case, no query or fragment. The link must end in a forward or
 * back slash followed by a 43-character token. Adding "?", "#" or "/" after an accepted link must
 * get it refused.
 */
#include "harness/invariant.hpp"
#include "invite/invite_link_rules.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pebblewick::fuzz {
namespace {

// With the slash before it, the tail checked below is 44 bytes.
constexpr std::size_t token_length = 43;

bool is_token_char(char c) {
    // Letters, digits, '-' and '_': the base64url alphabet.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string lowered(std::string_view text) {
    // Lowers ASCII letters only, without locale, so "HTTPS:" and "https:" compare alike; other
    // bytes pass unchanged.
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

void check(std::string_view link) {
    if (!invite::is_publishable_invite_link(link)) {
        return;
    }
    require(link.size() <= 2048, "an accepted link is at most 2048 bytes");
    require(std::ranges::all_of(link, [](char c) { return c > 0x20 && c < 0x7f; }),
            "an accepted link is printable ASCII");
    const auto lower = lowered(link);
    require(lower.starts_with("http:") || lower.starts_with("https:"), "an accepted link is http or https");
    require(link.find_first_of("?#") == std::string_view::npos, "an accepted link has no query or fragment");
    // A last segment of "." or ".." would leave the path ending in a slash.
    const auto tail = link.substr(link.size() - std::min(link.size(), token_length + 1));
    // The min keeps substr in range: a 10-byte link yields a 10-byte tail, which fails the size
    // test instead of throwing.
    require(tail.size() == token_length + 1 && (tail.front() == '/' || tail.front() == '\\') &&
                std::ranges::all_of(tail.substr(1), is_token_char),
            "an accepted link ends with a slash and the token");
    // Each suffix must flip acceptance, so the rule anchors the token at the very end.
    require(!invite::is_publishable_invite_link(std::string(link) + "?") &&
                !invite::is_publishable_invite_link(std::string(link) + "#") &&
                !invite::is_publishable_invite_link(std::string(link) + "/"),
            "nothing may follow the token");
}

} // namespace
} // namespace pebblewick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pebblewick::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
