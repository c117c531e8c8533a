#pragma once

#include "support/result.hpp"

#include <string>
#include <string_view>

namespace pebblewick {

enum class BuildFlavour { release, development };

// The content security policy of every page. The game server's connect-src sources follow
// the scheme of its origin (https: https + wss; http: http + ws), so a loopback http server
// is reachable and nothing else; the development server is a source in development only.
[[nodiscard]] Result<std::string> content_security_policy(std::string_view server_origin,
                                                          BuildFlavour flavour);

} // namespace pebblewick
