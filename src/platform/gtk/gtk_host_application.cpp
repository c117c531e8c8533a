/*
 * Runs the application on GTK: it owns the main-thread queue, the web engine and a label-keyed map
 * of host windows guarded by one mutex. create_window asks the engine for a web view, wraps it in
 * a GtkHostWindow, records it and then starts it, and the window's destroyed event removes it from
 * the map again. Page messages come in through the engine callback to on_page_message, which wraps
 * the reply and passes the text to the command handler. emit goes the other way: it schedules
 * deliver on the main thread, which calls a script function in each matching view. exit keeps only
 * the first code and posts the exit callback.
 */
#include "platform/gtk/gtk_host_application.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/host_script.hpp"
#include "platform/gtk/page_message_text.hpp"
#include "platform/gtk/script_reply.hpp"
#include "support/trace.hpp"

#include <exception>

namespace pebblewick::gtk {

// Members are built in declaration order, so m_deep_links and m_engine read m_settings only after
// it has been moved in; the engine's message callback captures this and forwards each page message
// to on_page_message.
GtkHostApplication::GtkHostApplication(platform::AppSettings settings, const WebFolders& folders,
                                       platform::CommandHandler on_command,
                                       platform::WindowEventHandler on_window_event,
                                       std::function<void()> on_exit)
    : m_settings(std::move(settings)), m_deep_links(m_settings.deep_link_schemes),
      m_on_command(std::move(on_command)), m_on_window_event(std::move(on_window_event)),
      m_on_exit(std::move(on_exit)),
      m_engine(folders.data, folders.cache, m_settings.assets, m_settings.content_security_policy,
               m_settings.first_page_paint_wait,
               [this](const std::string& label, JSCValue* message, WebKitScriptMessageReply* reply) {
                   on_page_message(label, message, reply);
               }) {}

GtkHostApplication::~GtkHostApplication() {
    // On the main thread each destroy runs at once, and its destroyed event erases the window from
    // m_windows before the members are torn down; on another thread destroy only posts the work.
    destroy_windows();
}

std::shared_ptr<platform::Window> GtkHostApplication::window(std::string_view label) {
    return host_window(label);
}

std::shared_ptr<GtkHostWindow> GtkHostApplication::host_window(std::string_view label) {
    std::lock_guard lock(m_mutex);
    // The transparent std::less<> comparator lets a string_view look up std::string keys without
    // building a string.
    const auto found = m_windows.find(label);
    return found == m_windows.end() ? nullptr : found->second;
}

Result<std::shared_ptr<platform::Window>>
GtkHostApplication::create_window(const platform::WindowEntry& entry) {
    if (!m_main_thread.is_current()) {
        return error("windows are built on the main thread");
    }
    // Only create_window inserts, and it runs only on the main thread, so this check and the
    // emplace below cannot be interleaved with another insertion.
    if (host_window(entry.label)) {
        return error("a window labelled " + entry.label + " already exists");
    }
    WebKitWebView* view = m_engine.create_view(entry.label, entry.page);
    auto window = std::make_shared<GtkHostWindow>(
        m_main_thread, m_clock, entry, view,
        [this](GtkHostWindow& source, platform::WindowEvent& event) { on_window_event(source, event); });
    {
        std::lock_guard lock(m_mutex);
        // Recorded before start, so a destroyed event raised by a signal connected in start finds
        // the entry to erase.
        m_windows.emplace(entry.label, window);
    }
    window->start();
    // The first view's creation also launches WebKit's web and network processes.
    trace_mark("window " + entry.label + " created");
    return std::shared_ptr<platform::Window>(window);
}

Result<platform::MonitorInfo> GtkHostApplication::primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
        return error("no display");
    }
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // X servers without a RandR primary (Xvfb, some set-ups) report none: take the first.
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor == nullptr) {
        return error("no monitor");
    }
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    // Geometry is in logical pixels and is scaled to physical ones: a 1920x1080 area at (1920, 0)
    // with scale 2 becomes size 3840x2160 at (3840, 0).
    const int scale = gdk_monitor_get_scale_factor(monitor);
    return platform::MonitorInfo{
        .position = {area.x * scale, area.y * scale},
        .size = {area.width * scale, area.height * scale},
        .scale_factor = static_cast<double>(scale),
    };
}

void GtkHostApplication::exit(int code) {
    {
        std::lock_guard lock(m_mutex);
        // Only the first call counts: later codes are dropped and the exit callback is posted
        // once.
        if (m_exit_code) {
            return;
        }
        m_exit_code = code;
    }
    // Posted even when called on the main thread, so the loop is asked to end only after the
    // current task returns.
    m_main_thread.post(m_on_exit);
}

std::optional<int> GtkHostApplication::exit_code() const {
    std::lock_guard lock(m_mutex);
    return m_exit_code;
}

void GtkHostApplication::destroy_windows() {
    std::map<std::string, std::shared_ptr<GtkHostWindow>, std::less<>> windows;
    {
        std::lock_guard lock(m_mutex);
        // Works on a copy, because destroy can run on_window_event at once, which locks m_mutex
        // and erases from m_windows; looping over the map itself under the lock would deadlock,
        // and without the lock the erase would invalidate the iteration.
        windows = m_windows;
    }
    for (auto& [label, window] : windows) {
        (void)window->destroy();
    }
}

Result<void> GtkHostApplication::emit(std::optional<std::string> label, std::string event,
                                      std::string payload_json) {
    trace_mark("emit", event);
    // An empty payload is sent as the JSON text null. run_or_post keeps this delivery behind
    // anything already posted, and the result is always success since delivery happens later.
    m_main_thread.run_or_post([this, label = std::move(label), event = std::move(event),
                               payload = payload_json.empty()
                                             ? std::string("null")
                                             : std::move(payload_json)] { deliver(label, event, payload); });
    return {};
}

void GtkHostApplication::deliver(const std::optional<std::string>& label, const std::string& event,
                                 const std::string& payload) {
    std::vector<std::shared_ptr<GtkHostWindow>> targets;
    {
        std::lock_guard lock(m_mutex);
        // No label broadcasts to every window; a label picks at most one, as labels are unique
        // keys.
        for (const auto& [window_label, window] : m_windows) {
            if (!label || *label == window_label) {
                targets.push_back(window);
            }
        }
    }
    for (const auto& window : targets) {
        WebKitWebView* view = window->view();
        // A destroyed window keeps no view; it is skipped rather than called into.
        if (view == nullptr) {
            continue;
        }
        if (tracing()) {
            trace_mark("deliver", event + " " + window->label());
        }
        GVariantDict arguments;
        g_variant_dict_init(&arguments, nullptr);
        g_variant_dict_insert(&arguments, "event", "s", event.c_str());
        g_variant_dict_insert(&arguments, "payload", "s", payload.c_str());
        // The dictionary gives the script function its event and payload arguments; -1 marks the
        // body as NUL-terminated, and with no callback every result or failure of the call is
        // ignored.
        webkit_web_view_call_async_javascript_function(view, deliver_function_body, -1,
                                                       g_variant_dict_end(&arguments), nullptr, nullptr,
                                                       nullptr, nullptr, nullptr);
    }
}

void GtkHostApplication::on_page_message(const std::string& label, JSCValue* message,
                                         WebKitScriptMessageReply* reply) {
    // The reply is wrapped first, so even a rejected message gets its answer through the same
    // object.
    auto answer = std::make_unique<ScriptReply>(m_main_thread, jsc_value_get_context(message), reply);
    if (!jsc_value_is_string(message)) {
        // The reason is passed as JSON text, hence the quoted string.
        answer->reject(R"("Invalid command message")");
        return;
    }
    auto text = page_message_text(message, platform::max_page_message_bytes);
    // A text over the limit yields no value; the message is still forwarded with empty text and
    // the oversized flag, so the handler can answer it.
    const bool oversized = !text.has_value();
    // Moved on, not copied: the bridge zeroes the one copy of a text that may hold the credential.
    m_on_command(
        *this,
        platform::PageMessage{.label = label, .text = std::move(text).value_or(""), .oversized = oversized},
        std::move(answer));
}

void GtkHostApplication::on_window_event(GtkHostWindow& window, platform::WindowEvent& event) {
    // The lock only covers the erase, so the owner's handler runs unlocked and may call window()
    // or create_window without deadlock; after a destroy, window(label) already returns null
    // inside the handler.
    if (event.kind() == platform::WindowEventKind::destroyed) {
        std::lock_guard lock(m_mutex);
        m_windows.erase(window.label());
    }
    if (m_on_window_event) {
        m_on_window_event(*this, window, event);
    }
}

} // namespace pebblewick::gtk
