#include "platform/gtk/gtk_window_queries.hpp"

#include "main/run_on_main_and_wait.hpp"
#include "platform/gtk/gtk_host_window.hpp"

#include <gtk/gtk.h>
#include <memory>

namespace pebblewick::gtk {
namespace {

// Asks `question` of the window's GtkWindow on the main thread. The window is kept alive until
// the answer comes, and one destroyed meanwhile has no native window to ask.
Result<bool> ask_on_main(platform::Application& app, platform::Clock& clock, const platform::Window& window,
                         bool (*question)(GtkWindow*)) {
    const auto* host = dynamic_cast<const GtkHostWindow*>(&window);
    if (host == nullptr) {
        return error("window " + window.label() + " has no native window");
    }
    return run_on_main_and_wait<bool>(
        app.main_thread(), clock, [kept = host->shared_from_this(), question]() -> Result<bool> {
            GtkWindow* native = kept->gtk_window();
            if (native == nullptr || gtk_widget_get_window(GTK_WIDGET(native)) == nullptr) {
                return error("window " + kept->label() + " has no native window");
            }
            return question(native);
        });
}

bool active_and_not_iconified(GtkWindow* window) {
    const GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window)));
    return gtk_window_is_active(window) && (state & GDK_WINDOW_STATE_ICONIFIED) == 0;
}

bool shown_and_mapped(GtkWindow* window) {
    return gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_widget_get_mapped(GTK_WIDGET(window));
}

} // namespace

std::shared_ptr<platform::Window> GtkWindowQueries::window(std::string_view label) {
    return m_app.window(label);
}

Result<bool> GtkWindowQueries::is_foreground(const platform::Window& window) {
    return ask_on_main(m_app, m_clock, window, &active_and_not_iconified);
}

Result<bool> GtkWindowQueries::is_visible(const platform::Window& window) {
    return ask_on_main(m_app, m_clock, window, &shown_and_mapped);
}

} // namespace pebblewick::gtk
