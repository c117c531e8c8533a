/*
 * Parses a URL with GLib and accepts it only when its scheme and host match the page origin,
 * ignoring case, and it names no port.
 */
#include "platform/gtk/page_origin.hpp"

#include <glib.h>

namespace pebblewick::gtk {

bool is_page_origin_url(std::string_view url) {
    const std::string text(url);
    GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (parsed == nullptr) {
        return false;
    }
    const char* scheme = g_uri_get_scheme(parsed);
    const char* host = g_uri_get_host(parsed);
    // A URL without a host is refused before comparing, and any port written in the URL, even a
    // usual one, makes it foreign.
    const bool same = g_ascii_strcasecmp(scheme, std::string(page_scheme).c_str()) == 0 && host != nullptr &&
                      g_ascii_strcasecmp(host, std::string(page_host).c_str()) == 0 &&
                      g_uri_get_port(parsed) == -1;
    g_uri_unref(parsed);
    return same;
}

} // namespace pebblewick::gtk
