/*
 * Chooses a Content-Type by matching the path's suffix against a fixed table. The first match
 * wins, and anything unmatched gets application/octet-stream.
 */
#include "platform/mime_type.hpp"

#include <array>
#include <utility>

namespace pebblewick::platform {

std::string_view mime_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".wasm", "application/wasm"},
    }};
    for (const auto& [extension, type] : types) {
        // The match is case-sensitive, so "logo.PNG" falls through to the default.
        if (path.ends_with(extension)) {
            return type;
        }
    }
    return "application/octet-stream";
}

} // namespace pebblewick::platform
