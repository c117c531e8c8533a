/*
 * Sets up one WebKit web context and shared settings, then makes web views that load pages from
 * the program's own scheme. Each view gets its own content manager with the host script injected
 * at document start, a script message handler with reply routed to the engine's handler under the
 * view's label, and a navigation policy that keeps it on the page origin. Views after the first
 * are related to the oldest live view, so they share its web process. Live views are tracked by
 * weak references, which drop them from the list and the first-paint tracker when finalized.
 */
#include "platform/gtk/web_engine.hpp"

#include "platform/gtk/desktop_process.hpp"
#include "platform/gtk/host_script.hpp"
#include "platform/gtk/page_origin.hpp"
#include "support/trace.hpp"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string_view>

namespace pebblewick::gtk {
namespace {

// Heap data for one view's message signal: its label and a pointer to the engine's handler.
struct LabelBinding {
    std::string label;
    PageMessageHandler* on_message;
};

// Injected into the top frame only, before any page script runs; the manager keeps its own
// reference, so the local one is dropped at once.
void add_document_start_script(WebKitUserContentManager* content, const char* source) {
    WebKitUserScript* script =
        webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

// Looks the feature up by identifier in WebKit's full list and sets it; an unknown identifier
// leaves the settings as they were and is reported on standard error.
void set_feature(WebKitSettings* settings, std::string_view identifier, bool enabled) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    bool found = false;
    for (gsize index = 0; index < webkit_feature_list_get_length(features) && !found; ++index) {
        WebKitFeature* feature = webkit_feature_list_get(features, index);
        found = identifier == webkit_feature_get_identifier(feature);
        if (found) {
            webkit_settings_set_feature_enabled(settings, feature, enabled ? TRUE : FALSE);
        }
    }
    webkit_feature_list_unref(features);
    if (!found) {
        std::cerr << "WebKit has no feature " << identifier << '\n';
    }
}

// The view has drawn the web process's latest frame into its window.
gboolean trace_draw(GtkWidget*, cairo_t*, gpointer label) {
    trace_mark("drawn", static_cast<const char*>(label));
    // FALSE lets the draw signal go on to any other handlers.
    return FALSE;
}

} // namespace

// m_software_compositing is decided once here from the render node check; later it makes every
// view load software_compositing_script.
WebEngine::WebEngine(const std::string& data_directory, const std::string& cache_directory,
                     platform::AssetTable assets, std::string content_security_policy,
                     std::optional<std::chrono::milliseconds> first_page_paint_wait,
                     PageMessageHandler on_message)
    : m_scheme(std::move(assets), std::move(content_security_policy)), m_on_message(std::move(on_message)),
      m_software_compositing(!gpu_render_node_present()), m_first_paint(first_page_paint_wait) {
    // The data and cache directories go to a data manager of its own; the context keeps it once
    // this local reference is dropped.
    GObjectPtr<WebKitWebsiteDataManager> data_manager(
        webkit_website_data_manager_new("base-data-directory", data_directory.c_str(), "base-cache-directory",
                                        cache_directory.c_str(), nullptr));
    m_context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    webkit_web_context_set_cache_model(m_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The page scheme is registered on this one context, which every view uses directly or through
    // its related view.
    m_scheme.register_on(m_context.get());

    m_settings.reset(webkit_settings_new());
    // Without accelerated compositing a transparent view never clears what it painted before:
    // the overlay's status line, badge and moving characters would stay on the desktop.
    webkit_settings_set_hardware_acceleration_policy(m_settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
    // WebKit's compositing of only the damaged region stays off, though it would cost less CPU:
    // an element drawn once showed in one frame and was gone from the next.
    // The main page runs the online room's 50 ms send loop while its window is put away during
    // play; slowed to a beat a second, a pressed key's movement came late or was lost altogether.
    set_feature(m_settings.get(), "HiddenPageDOMTimerThrottling", false);
    webkit_settings_set_enable_developer_extras(m_settings.get(), FALSE);
    // The pages write their trace marks to the console, which then goes to the standard output.
    webkit_settings_set_enable_write_console_messages_to_stdout(m_settings.get(), tracing() ? TRUE : FALSE);
    webkit_settings_set_enable_javascript(m_settings.get(), TRUE);
}

WebEngine::~WebEngine() {
    // The weak references are removed so a view finalized after the engine cannot call back into
    // freed memory.
    for (WebKitWebView* view : m_live_views) {
        g_object_weak_unref(G_OBJECT(view), &WebEngine::on_view_destroyed, this);
    }
}

// The oldest live view; null when none is alive, and the next view then starts from m_context.
WebKitWebView* WebEngine::process_anchor() const {
    return m_live_views.empty() ? nullptr : m_live_views.front();
}

WebKitWebView* WebEngine::create_view(const std::string& label, const std::string& page) {
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    add_document_start_script(content.get(), host_script);
    if (m_software_compositing) {
        add_document_start_script(content.get(), software_compositing_script);
    }
    if (tracing()) {
        add_document_start_script(content.get(), trace_script(trace_wall_clock_lead_ms()).c_str());
    }
    // Messages arrive through the detailed signal below, so only those for the handler named in
    // its detail reach on_script_message.
    webkit_user_content_manager_register_script_message_handler_with_reply(content.get(),
                                                                           message_handler_name, nullptr);
    // Freed by the destroy notify when the signal is disconnected or the content manager is
    // finalized.
    auto* binding = new LabelBinding{label, &m_on_message};
    g_signal_connect_data(
        content.get(), "script-message-with-reply-received::pebblewick",
        G_CALLBACK(&WebEngine::on_script_message), binding,
        [](gpointer data, GClosure*) { delete static_cast<LabelBinding*>(data); }, GConnectFlags{});

    // A related view takes its context from the anchor, so web-context is passed only when no view
    // is alive.
    WebKitWebView* anchor = process_anchor();
    GtkWidget* widget =
        anchor != nullptr
            ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", anchor, "user-content-manager",
                                      content.get(), "settings", m_settings.get(), nullptr))
            : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(),
                                      "user-content-manager", content.get(), "settings", m_settings.get(),
                                      nullptr));
    auto* view = WEBKIT_WEB_VIEW(widget);
    m_live_views.push_back(view);
    // Watches for the view's finalization without holding a reference; the caller owns the
    // returned view.
    g_object_weak_ref(G_OBJECT(view), &WebEngine::on_view_destroyed, this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(&WebEngine::on_decide_policy), this);
    if (tracing()) {
        // The label is copied for the draw handler and freed with g_free when it goes;
        // G_CONNECT_AFTER makes the mark after the view has drawn.
        g_signal_connect_data(
            view, "draw", G_CALLBACK(trace_draw), g_strdup(label.c_str()),
            [](gpointer data, GClosure*) { g_free(data); }, G_CONNECT_AFTER);
    }
    // Loading starts through the first-paint tracker with the page's URL on the origin: page
    // main.html becomes page_origin() followed by /main.html.
    m_first_paint.load(view, content.get(), label, page_url(page));
    return view;
}

// Runs during finalization: the view is only an address here, used to drop it from the list and
// the tracker, never called into.
void WebEngine::on_view_destroyed(gpointer self, GObject* object) {
    auto& engine = *static_cast<WebEngine*>(self);
    auto* view = reinterpret_cast<WebKitWebView*>(object);
    std::erase(engine.m_live_views, view);
    engine.m_first_paint.forget(view);
}

gboolean WebEngine::on_script_message(WebKitUserContentManager*, JSCValue* message,
                                      WebKitScriptMessageReply* reply, gpointer label_binding) {
    const auto* binding = static_cast<LabelBinding*>(label_binding);
    // Exceptions from the handler stop at this C callback rather than unwinding through GLib, and
    // are logged.
    try {
        (*binding->on_message)(binding->label, message, reply);
    } catch (const std::exception& failure) {
        std::cerr << "Could not handle a page message: " << failure.what() << std::endl;
    }
    // Returning TRUE marks the message as taken by this handler, so WebKit leaves the reply to it.
    return TRUE;
}

// Pages stay on their own origin: other navigations and every new window are refused.
gboolean WebEngine::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // A request with no URI is refused too: a link to another site is ignored, while another
        // path on the page origin goes ahead.
        if (uri == nullptr || !is_page_origin_url(uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    // FALSE leaves every other decision, such as responses and allowed navigations, to WebKit's
    // default handling.
    return FALSE;
}

} // namespace pebblewick::gtk
