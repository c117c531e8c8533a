#pragma once

#include <string>
#include <string_view>

namespace pebblewick::gtk {

// All pages come from this one origin, so they share web storage and storage events.
inline constexpr std::string_view page_scheme = "pebblewick-app";
inline constexpr std::string_view page_host = "localhost";

[[nodiscard]] inline std::string page_origin() {
    return std::string(page_scheme) + "://" + std::string(page_host);
}

[[nodiscard]] inline std::string page_url(std::string_view page) {
    return page_origin() + "/" + std::string(page);
}

// True for URLs on the page origin (same scheme and host, any path).
[[nodiscard]] bool is_page_origin_url(std::string_view url);

} // namespace pebblewick::gtk
