#pragma once

#include "platform/asset_table.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/first_paint_gate.hpp"
#include "platform/gtk/gobject_ptr.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace pebblewick::gtk {

// A page message as it arrives: the sending view's label, the message value and its reply.
using PageMessageHandler =
    std::function<void(const std::string& label, JSCValue* message, WebKitScriptMessageReply* reply)>;

// What every view shares: one web context (so one web process and one web storage), one
// settings object (views sharing a process crash with different ones) and the page origin.
class WebEngine {
  public:
    WebEngine(const std::string& data_directory, const std::string& cache_directory,
              platform::AssetTable assets, std::string content_security_policy,
              std::optional<std::chrono::milliseconds> first_page_paint_wait, PageMessageHandler on_message);
    WebEngine(const WebEngine&) = delete;
    WebEngine& operator=(const WebEngine&) = delete;
    ~WebEngine();

    // A new view for the window labelled `label`, loading `page` from the page origin once the
    // first view's page has painted (see FirstPaintGate). The view is floating: the window it is
    // added to owns it.
    [[nodiscard]] WebKitWebView* create_view(const std::string& label, const std::string& page);

  private:
    static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* message,
                                      WebKitScriptMessageReply* reply, gpointer label_binding);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_view_destroyed(gpointer self, GObject* view);
    [[nodiscard]] WebKitWebView* process_anchor() const;

    AssetScheme m_scheme;
    PageMessageHandler m_on_message;
    bool m_software_compositing;
    GObjectPtr<WebKitWebContext> m_context;
    GObjectPtr<WebKitSettings> m_settings;
    std::vector<WebKitWebView*> m_live_views;
    FirstPaintGate m_first_paint;
};

} // namespace pebblewick::gtk
