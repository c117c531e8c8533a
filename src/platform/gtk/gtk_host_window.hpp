#pragma once

#include "platform/clock.hpp"
#include "platform/main_thread.hpp"
#include "platform/window.hpp"
#include "platform/window_entry.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <webkit2/webkit2.h>

namespace pebblewick::gtk {

// A GtkWindow holding one web view, built from a WindowEntry. An entry that can never take
// focus becomes an override-redirect popup that lets input through: a managed window's
// frame would still take clicks and the window manager could still activate it.
class GtkHostWindow final : public platform::Window, public std::enable_shared_from_this<GtkHostWindow> {
  public:
    using EventCallback = std::function<void(GtkHostWindow&, platform::WindowEvent&)>;

    // Main thread only. `view` is a floating web view; the window takes it.
    GtkHostWindow(platform::MainThread& main_thread, platform::Clock& clock,
                  const platform::WindowEntry& entry, WebKitWebView* view, EventCallback on_event);
    GtkHostWindow(const GtkHostWindow&) = delete;
    GtkHostWindow& operator=(const GtkHostWindow&) = delete;
    ~GtkHostWindow() override;

    // Connects the signals and shows the window when its entry says so; main thread only.
    void start();

    [[nodiscard]] const std::string& label() const override { return m_entry.label; }
    [[nodiscard]] Result<void> show() override;
    [[nodiscard]] Result<void> hide() override;
    [[nodiscard]] Result<void> unminimize() override;
    [[nodiscard]] Result<void> set_focus() override;
    [[nodiscard]] Result<void> set_position(platform::PhysicalPosition position) override;
    [[nodiscard]] Result<void> close() override;
    [[nodiscard]] Result<void> destroy() override;
    [[nodiscard]] Result<bool> is_foreground() const override;
    [[nodiscard]] Result<bool> is_visible() const override;
    [[nodiscard]] Result<double> scale_factor() const override;
    [[nodiscard]] Result<platform::PhysicalPosition> outer_position() const override;
    [[nodiscard]] Result<platform::PhysicalSize> inner_size() const override;

    // Null once the window is destroyed; main thread only.
    [[nodiscard]] WebKitWebView* view() const { return m_view; }
    [[nodiscard]] GtkWindow* gtk_window() const { return m_window; }

  private:
    [[nodiscard]] Result<void> on_main(std::function<Result<void>(GtkHostWindow&)> operation);
    // Asks on the main thread and waits for the answer; the window stays alive until it comes.
    [[nodiscard]] Result<bool> ask_on_main(Result<bool> (*question)(GtkWindow*)) const;
    [[nodiscard]] Result<void> require_main_thread() const;
    void emit(platform::WindowEvent event);

    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);
    static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean on_focus_out(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent load_event, gpointer self);

    platform::MainThread& m_main_thread;
    platform::Clock& m_clock;
    platform::WindowEntry m_entry;
    GtkWindow* m_window;
    WebKitWebView* m_view;
    EventCallback m_on_event;
    platform::PhysicalPosition m_last_position{-1, -1};
    platform::PhysicalSize m_last_size{-1, -1};
};

} // namespace pebblewick::gtk
