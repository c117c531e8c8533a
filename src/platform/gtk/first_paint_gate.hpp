#pragma once

#include "platform/gtk/gobject_ptr.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace pebblewick::gtk {

// Holds back the pages of later views until the first view's page has painted. The views share
// one web process, which runs one page's scripts at a time, and the first window's page is the
// one the user waits for: the overlay's renderer and its sheets would otherwise be parsed and
// decoded while the main window is still blank. The wait ends when the first page reports its
// first paint or that its window is hidden or minimized, when its view goes, or after
// `wait_limit`, whichever comes first; it never begins again. Without a limit the gate is open
// from the start.
class FirstPaintGate {
  public:
    explicit FirstPaintGate(std::optional<std::chrono::milliseconds> wait_limit);
    FirstPaintGate(const FirstPaintGate&) = delete;
    FirstPaintGate& operator=(const FirstPaintGate&) = delete;
    ~FirstPaintGate();

    // Loads `url` in `view` now, or once the gate opens. The first view loaded through the gate
    // reports its paint through `content`, its content manager.
    void load(WebKitWebView* view, WebKitUserContentManager* content, const std::string& label,
              const std::string& url);
    // A view on its way out: its page will not be loaded.
    void forget(WebKitWebView* view);

  private:
    struct Waiting {
        WebKitWebView* view;
        std::string label;
        std::string url;
    };

    void watch_first_page(WebKitWebView* view, WebKitUserContentManager* content);
    void open(const std::string& reason);
    static void on_first_paint(WebKitUserContentManager* content, WebKitJavascriptResult* value,
                               gpointer self);
    static gboolean on_wait_limit(gpointer self);

    std::chrono::milliseconds m_wait_limit;
    bool m_open;
    WebKitWebView* m_first_view = nullptr;
    GObjectPtr<WebKitUserContentManager> m_first_content;
    gulong m_paint_handler = 0;
    guint m_wait_timer = 0;
    std::vector<Waiting> m_waiting;
};

} // namespace pebblewick::gtk
