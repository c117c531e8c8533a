#pragma once

#include "platform/asset_table.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace pebblewick::gtk {

// Answers the page origin's requests from the embedded assets: exact path, its MIME type and
// the content policy as a response header; any other path or host answers 404.
class AssetScheme {
  public:
    AssetScheme(platform::AssetTable assets, std::string content_security_policy);

    void register_on(WebKitWebContext* context);

  private:
    static void handle_request(WebKitURISchemeRequest* request, gpointer self);
    void answer(WebKitURISchemeRequest* request) const;

    platform::AssetTable m_assets;
    std::string m_content_security_policy;
};

} // namespace pebblewick::gtk
