/*
 * Serves the page scheme's requests inside WebKit from a table of Brotli-compressed embedded
 * assets. register_on registers the scheme with this object as user data and marks it secure and
 * CORS-enabled. WebKit then calls handle_request, which passes the request to answer and logs any
 * exception so that none crosses the C callback. answer looks up the path, decodes the asset and
 * hands the body to finish, which sends the response with its status, its MIME type and the
 * content security policy header.
 */
#include "platform/gtk/asset_scheme.hpp"

#include "platform/gtk/brotli_decode.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/page_origin.hpp"
#include "platform/mime_type.hpp"
#include "support/trace.hpp"

#include <exception>
#include <iostream>

namespace pebblewick::gtk {
namespace {

// The body moves to the heap and the GBytes owns it: its free function deletes the string when the
// last user of the bytes lets go. The body therefore outlives this call without being copied. The
// length is taken before the move, which empties `body`.
void finish(WebKitURISchemeRequest* request, std::string body, int status, const char* reason,
            std::string_view content_type, const std::string& content_security_policy) {
    const auto length = static_cast<gint64>(body.size());
    auto* data = new std::string(std::move(body));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        data->data(), data->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, data));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), reason);
    webkit_uri_scheme_response_set_content_type(response.get(), std::string(content_type).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

AssetScheme::AssetScheme(platform::AssetTable assets, std::string content_security_policy)
    : m_assets(std::move(assets)), m_content_security_policy(std::move(content_security_policy)) {}

void AssetScheme::register_on(WebKitWebContext* context) {
    const std::string scheme(page_scheme);
    // The scheme keeps `this` with no destroy notify, so this AssetScheme must outlive the
    // context's use of the scheme.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), &AssetScheme::handle_request, this,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void AssetScheme::handle_request(WebKitURISchemeRequest* request, gpointer self) {
    try {
        static_cast<const AssetScheme*>(self)->answer(request);
    } catch (const std::exception& failure) {
        std::cerr << "Could not serve a page request: " << failure.what() << std::endl;
    }
}

void AssetScheme::answer(WebKitURISchemeRequest* request) const {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A URI that is not of the page origin, or a request with no path, gets nullptr and so a 404,
    // even when the same path is in the table.
    const platform::EmbeddedAsset* asset =
        is_page_origin_url(uri) && path != nullptr ? m_assets.find(path) : nullptr;
    if (asset == nullptr) {
        finish(request, "Not Found", 404, "Not Found", "text/plain; charset=utf-8",
               m_content_security_policy);
        return;
    }
    // Assets stay compressed in the table and every request decodes afresh. A decode failure
    // answers 500 instead of sending partial content.
    auto bytes = brotli_decode(asset->brotli);
    if (!bytes.ok()) {
        finish(request, "Internal Server Error", 500, "Internal Server Error", "text/plain; charset=utf-8",
               m_content_security_policy);
        return;
    }
    const auto& body = bytes.value();
    finish(request, std::string(body.begin(), body.end()), 200, "OK", platform::mime_type_for(asset->path),
           m_content_security_policy);
    // The trace is written only after the response has been handed to WebKit.
    if (tracing()) {
        trace_mark("served " + std::string(path) + " (" + std::to_string(body.size()) + " bytes)");
    }
}

} // namespace pebblewick::gtk
