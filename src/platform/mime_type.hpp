#pragma once

#include <string_view>

namespace pebblewick::platform {

// The Content-Type of an embedded file, chosen by its extension.
[[nodiscard]] std::string_view mime_type_for(std::string_view path);

} // namespace pebblewick::platform
