/*
 * Builds the tray as a libayatana-appindicator icon with a GtkMenu of items made before it.
 * create_item makes check or plain menu items that all share the host's handler pointer;
 * build_menu puts them in a new menu; show_icon writes the icon theme, fills in the handler and
 * creates the indicator, refusing to run before a menu exists. Item setters may be called from any
 * thread: their GTK work runs at once on the main thread or is posted there with a strong
 * reference to the item. A click reaches the shared handler with the item's id.
 */
#include "platform/gtk/tray_ayatana.hpp"

#include "platform/gtk/app_icon_gtk.hpp"
#include "support/trace.hpp"

#include <libayatana-appindicator/app-indicator.h>
#include <utility>

namespace pebblewick::gtk {
namespace {

// One menu item around its own GtkMenuItem reference; enable_shared_from_this lets posted steps
// keep the item alive until they run.
class AyatanaTrayItem final : public platform::TrayItem,
                              public std::enable_shared_from_this<AyatanaTrayItem> {
  public:
    AyatanaTrayItem(platform::MainThread& main_thread, std::string id, const platform::TrayItemSpec& spec,
                    std::shared_ptr<platform::TrayMenuHandler> handler)
        : m_main_thread(main_thread), m_id(std::move(id)), m_kind(spec.kind), m_handler(std::move(handler)),
          m_checked(spec.checked) {
        GtkWidget* widget = spec.kind == platform::TrayItemKind::check
                                ? gtk_check_menu_item_new_with_label(spec.label.c_str())
                                : gtk_menu_item_new_with_label(spec.label.c_str());
        // The floating widget is sunk into m_widget, so the item holds a reference of its own
        // whatever menu it joins.
        m_widget.reset(GTK_MENU_ITEM(g_object_ref_sink(widget)));
        gtk_widget_set_sensitive(widget, spec.enabled ? TRUE : FALSE);
        if (spec.kind == platform::TrayItemKind::check) {
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), spec.checked ? TRUE : FALSE);
        }
        // The raw this is the signal data; the destructor disconnects it, since a menu may keep
        // the widget alive after the item is gone.
        m_activate = g_signal_connect(widget, "activate", G_CALLBACK(&AyatanaTrayItem::on_activate), this);
    }
    AyatanaTrayItem(const AyatanaTrayItem&) = delete;
    AyatanaTrayItem& operator=(const AyatanaTrayItem&) = delete;
    // A menu that went first has already cut its items' handlers.
    ~AyatanaTrayItem() override {
        if (g_signal_handler_is_connected(m_widget.get(), m_activate) != FALSE) {
            g_signal_handler_disconnect(m_widget.get(), m_activate);
        }
    }

    [[nodiscard]] const std::string& id() const override { return m_id; }

    // Returns success at once; the label changes only when the step runs on the main thread.
    [[nodiscard]] Result<void> set_text(std::string text) override {
        on_main([text = std::move(text)](AyatanaTrayItem& item) {
            gtk_menu_item_set_label(item.m_widget.get(), text.c_str());
        });
        return {};
    }

    [[nodiscard]] Result<void> set_enabled(bool enabled) override {
        on_main([enabled](AyatanaTrayItem& item) {
            gtk_widget_set_sensitive(GTK_WIDGET(item.m_widget.get()), enabled ? TRUE : FALSE);
        });
        return {};
    }

    [[nodiscard]] Result<void> set_checked(bool checked) override {
        // m_kind never changes, so this check needs no main thread; a plain item gets an error and
        // nothing is posted.
        if (m_kind != platform::TrayItemKind::check) {
            return error("Menu item " + m_id + " has no check mark");
        }
        on_main([checked](AyatanaTrayItem& item) {
            // m_checked is written here on the main thread only, then shown with the activate
            // handler blocked.
            item.m_checked = checked;
            item.show_mark();
        });
        return {};
    }

    GtkWidget* widget() const { return GTK_WIDGET(m_widget.get()); }

  private:
    // Runs the step now on the main thread; elsewhere shared_from_this needs the item owned by a
    // shared_ptr, as create_item makes it.
    template <typename Step> void on_main(Step step) {
        if (m_main_thread.is_current()) {
            step(*this);
            return;
        }
        m_main_thread.post([item = shared_from_this(), step = std::move(step)] { step(*item); });
    }

    // Setting the mark emits "activate" as a click does: the handler is held back meanwhile.
    void show_mark() {
        auto* check = GTK_CHECK_MENU_ITEM(m_widget.get());
        g_signal_handler_block(m_widget.get(), m_activate);
        gtk_check_menu_item_set_active(check, m_checked ? TRUE : FALSE);
        g_signal_handler_unblock(m_widget.get(), m_activate);
    }

    // GTK has already flipped a clicked check item; the mark is the program's to move, so it
    // goes back until the handler's action sets it.
    static void on_activate(GtkMenuItem*, gpointer self) {
        auto& item = *static_cast<AyatanaTrayItem*>(self);
        // Example: an unchecked item is clicked, GTK shows it checked, show_mark puts it back to
        // unchecked from m_checked, and only a later set_checked(true) from the handler's action
        // checks it.
        if (item.m_kind == platform::TrayItemKind::check) {
            item.show_mark();
        }
        // The shared handler is empty until show_icon fills it, so clicks before then do nothing.
        if (*item.m_handler) {
            (*item.m_handler)(item.m_id);
        }
    }

    platform::MainThread& m_main_thread;
    const std::string m_id;
    const platform::TrayItemKind m_kind;
    // Shared with the host, which assigns the handler later through this same pointer.
    std::shared_ptr<platform::TrayMenuHandler> m_handler;
    GObjectPtr<GtkMenuItem> m_widget;
    // The activate handler's id: blocked in show_mark and disconnected on destruction.
    gulong m_activate = 0;
    // The mark as the program last set it; main thread only.
    bool m_checked;
};

} // namespace

AyatanaTrayHost::AyatanaTrayHost(platform::MainThread& main_thread, std::string icon_name,
                                 std::filesystem::path icon_theme_folder)
    : m_main_thread(main_thread), m_icon_name(std::move(icon_name)),
      m_icon_theme_folder(std::move(icon_theme_folder)) {}

AyatanaTrayHost::~AyatanaTrayHost() = default;

Result<std::shared_ptr<platform::TrayItem>> AyatanaTrayHost::create_item(const platform::TrayItemSpec& spec) {
    // Items without an id get one from a per-host counter that starts the numbering at 1: -1, -2
    // and so on.
    auto id = spec.id.empty() ? "pebblewick-tray-item-" + std::to_string(++m_generated) : spec.id;
    return std::shared_ptr<platform::TrayItem>(
        std::make_shared<AyatanaTrayItem>(m_main_thread, std::move(id), spec, m_handler));
}

Result<void> AyatanaTrayHost::build_menu(const std::vector<std::shared_ptr<platform::TrayItem>>& items) {
    // The new menu replaces m_menu only after every item has passed; a foreign item leaves the
    // earlier menu as it was.
    GObjectPtr<GtkMenu> menu(GTK_MENU(g_object_ref_sink(gtk_menu_new())));
    for (const auto& item : items) {
        const auto* ours = dynamic_cast<const AyatanaTrayItem*>(item.get());
        if (ours == nullptr) {
            return error("Menu item " + item->id() + " belongs to another tray");
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), ours->widget());
    }
    gtk_widget_show_all(GTK_WIDGET(menu.get()));
    m_menu = std::move(menu);
    return {};
}

std::optional<std::string> AyatanaTrayHost::default_window_icon() const {
    if (!has_default_window_icon()) {
        return std::nullopt;
    }
    return m_icon_name;
}

Result<void> AyatanaTrayHost::show_icon(const platform::TrayIconSpec& spec,
                                        platform::TrayMenuHandler handler) {
    if (!m_menu) {
        return error("The tray menu was not built");
    }
    // The icon the program carries, wherever it runs from: the desktop's own theme holds it only
    // where the program was installed.
    if (auto written = write_default_icon_theme(m_icon_theme_folder, spec.image); !written.ok()) {
        return error("Could not write the tray icon: " + written.error().text);
    }
    // Both kinds of icon open the menu on either button: the item has no action of its own.
    *m_handler = std::move(handler);
    // The indicator looks spec.image up by name in the theme folder just written; a second
    // show_icon replaces the indicator held in m_indicator.
    m_indicator.reset(app_indicator_new_with_path(spec.id.c_str(), spec.image.c_str(),
                                                  APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                  m_icon_theme_folder.c_str()));
    app_indicator_set_title(m_indicator.get(), spec.tooltip.c_str());
    app_indicator_set_menu(m_indicator.get(), m_menu.get());
    // Only the active status shows the icon; until then the indicator stays out of sight.
    app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
    // The indicator registers with the StatusNotifier watcher in the background.
    trace_mark("tray icon set up");
    return {};
}

} // namespace pebblewick::gtk
