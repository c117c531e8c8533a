#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pebblewick::invite {

// What the invite rules read of an http or https URL, as the URL standard's parser gives it.
struct WebUrl {
    // "http" or "https", in lower case.
    std::string scheme;
    bool has_user_name = false;
    bool has_password = false;
    // With "." and ".." segments resolved; "/" when the URL gives none.
    std::string path;
    // Set by a "?" or "#" even when nothing follows it.
    bool has_query = false;
    bool has_fragment = false;
};

// The parts of `text` when it is an absolute http or https URL, else none. Deliberately
// narrower than the standard: texts with white space, control characters or anything outside
// ASCII, and hosts that would need IDNA or non-decimal IPv4 forms, count as no URL, since the
// text is kept and handed on exactly as given.
[[nodiscard]] std::optional<WebUrl> parse_web_url(std::string_view text);

} // namespace pebblewick::invite
