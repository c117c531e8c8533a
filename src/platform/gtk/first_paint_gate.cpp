/*
 * Holds back the loading of all pages but the first until the first page reports that it has
 * painted or a wait limit passes. Without a limit the gate starts open and load requests each page
 * at once. With a limit, the first load adds a script and a message handler to that page's content
 * manager and starts a timeout, and later loads queue up. open is reached from the paint message,
 * from the timeout or from forget of the first view. It undoes the watch and loads the queue in
 * arrival order.
 */
#include "platform/gtk/first_paint_gate.hpp"

#include "platform/gtk/first_paint_script.hpp"
#include "support/trace.hpp"

#include <algorithm>
#include <utility>

namespace pebblewick::gtk {

// With no limit the gate is open from the start and the zero placeholder is never used, because
// the timer starts only while the gate is closed.
FirstPaintGate::FirstPaintGate(std::optional<std::chrono::milliseconds> wait_limit)
    : m_wait_limit(wait_limit.value_or(std::chrono::milliseconds::zero())), m_open(!wait_limit) {}

FirstPaintGate::~FirstPaintGate() {
    if (m_wait_timer != 0) {
        g_source_remove(m_wait_timer);
    }
    if (m_first_content) {
        g_signal_handler_disconnect(m_first_content.get(), m_paint_handler);
    }
}

void FirstPaintGate::load(WebKitWebView* view, WebKitUserContentManager* content, const std::string& label,
                          const std::string& url) {
    // While the gate is closed, the first call becomes the watched page and loads at once; later
    // calls queue and return.
    if (!m_open && m_first_view == nullptr) {
        watch_first_page(view, content);
    } else if (!m_open) {
        m_waiting.push_back(Waiting{.view = view, .label = label, .url = url});
        trace_mark("page " + label + " waits for the first page's paint");
        return;
    }
    webkit_web_view_load_uri(view, url.c_str());
    trace_mark("page " + label + " requested");
}

void FirstPaintGate::forget(WebKitWebView* view) {
    // Queued loads for a view that is going away are dropped, so open never loads into it. Losing
    // the first view opens the gate, so the others do not wait until the timeout.
    std::erase_if(m_waiting, [view](const Waiting& waiting) { return waiting.view == view; });
    if (!m_open && view == m_first_view) {
        open("the first page's view is gone");
    }
}

void FirstPaintGate::watch_first_page(WebKitWebView* view, WebKitUserContentManager* content) {
    m_first_view = view;
    // The reference keeps the content manager alive for the disconnect in open or in the
    // destructor.
    m_first_content = add_ref(content);
    WebKitUserScript* script =
        webkit_user_script_new(first_paint_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    // The detailed signal name means only messages sent to this handler's name reach
    // on_first_paint.
    const std::string signal = std::string("script-message-received::") + first_paint_handler_name;
    m_paint_handler =
        g_signal_connect(content, signal.c_str(), G_CALLBACK(&FirstPaintGate::on_first_paint), this);
    webkit_user_content_manager_register_script_message_handler(content, first_paint_handler_name);
    // The limit is passed in milliseconds: a 1500 ms limit gives g_timeout_add(1500).
    m_wait_timer =
        g_timeout_add(static_cast<guint>(m_wait_limit.count()), &FirstPaintGate::on_wait_limit, this);
}

void FirstPaintGate::open(const std::string& reason) {
    m_open = true;
    if (m_wait_timer != 0) {
        g_source_remove(m_wait_timer);
        m_wait_timer = 0;
    }
    // Every path into open runs while the first page is watched, so m_first_content is set here.
    g_signal_handler_disconnect(m_first_content.get(), m_paint_handler);
    m_first_content.reset();
    m_first_view = nullptr;
    trace_mark("pages waiting no longer: " + reason);
    // std::exchange empties the queue before any load starts, and the loop walks the taken entries
    // in arrival order.
    for (const auto& waiting : std::exchange(m_waiting, {})) {
        webkit_web_view_load_uri(waiting.view, waiting.url.c_str());
        trace_mark("page " + waiting.label + " requested");
    }
}

void FirstPaintGate::on_first_paint(WebKitUserContentManager*, WebKitJavascriptResult* value, gpointer self) {
    // The page's message value, turned into text, becomes part of the reason; GCharPtr frees that
    // text.
    const GCharPtr what{jsc_value_to_string(webkit_javascript_result_get_js_value(value))};
    static_cast<FirstPaintGate*>(self)->open(std::string("the first page is ") + what.get());
}

gboolean FirstPaintGate::on_wait_limit(gpointer self) {
    auto& gate = *static_cast<FirstPaintGate*>(self);
    // The id is zeroed before open so that open does not remove the source that is being
    // dispatched now; returning G_SOURCE_REMOVE ends it.
    gate.m_wait_timer = 0;
    gate.open("the first page did not paint in time");
    return G_SOURCE_REMOVE;
}

} // namespace pebblewick::gtk
