#pragma once

#include <string_view>

namespace pebblewick::invite {

// True when a byte of `text` is none of A to Z, a to z, 0 to 9, "-" and "_".
[[nodiscard]] bool contains_non_token_char(std::string_view text);

// A link the host publishes: an http or https URL without credentials, query or fragment whose
// path is "/join/" and a 43-character invite token, at most 2048 bytes long. Host and port are
// left to the page, which knows the server's origin.
[[nodiscard]] bool is_publishable_invite_link(std::string_view link);

} // namespace pebblewick::invite
