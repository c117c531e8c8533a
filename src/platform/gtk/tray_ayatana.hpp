#pragma once

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/main_thread.hpp"
#include "platform/tray.hpp"

#include <filesystem>
#include <gtk/gtk.h>
#include <memory>
#include <string>

typedef struct _AppIndicator AppIndicator;

namespace pebblewick::gtk {

// The tray as a StatusNotifier item of libayatana-appindicator, which falls back to an XEmbed
// icon where no StatusNotifier host runs, with a GtkMenu. Both kinds of icon open the menu on a
// left and on a right click. The indicator takes its image by name from an icon theme folder:
// the windows' default icon is written there as `icon_name` when the icon is shown.
class AyatanaTrayHost final : public platform::TrayHost {
  public:
    AyatanaTrayHost(platform::MainThread& main_thread, std::string icon_name,
                    std::filesystem::path icon_theme_folder);
    AyatanaTrayHost(const AyatanaTrayHost&) = delete;
    AyatanaTrayHost& operator=(const AyatanaTrayHost&) = delete;
    ~AyatanaTrayHost() override;

    [[nodiscard]] Result<std::shared_ptr<platform::TrayItem>>
    create_item(const platform::TrayItemSpec& spec) override;
    [[nodiscard]] Result<void>
    build_menu(const std::vector<std::shared_ptr<platform::TrayItem>>& items) override;
    [[nodiscard]] std::optional<std::string> default_window_icon() const override;
    [[nodiscard]] Result<void> show_icon(const platform::TrayIconSpec& spec,
                                         platform::TrayMenuHandler handler) override;

    // The menu built last, or null; for tests.
    [[nodiscard]] GtkMenu* menu() const { return m_menu.get(); }

  private:
    platform::MainThread& m_main_thread;
    const std::string m_icon_name;
    const std::filesystem::path m_icon_theme_folder;
    // Filled in when the icon is shown; the items' clicks go through it.
    std::shared_ptr<platform::TrayMenuHandler> m_handler = std::make_shared<platform::TrayMenuHandler>();
    int m_generated = 0;
    GObjectPtr<GtkMenu> m_menu;
    GObjectPtr<AppIndicator> m_indicator;
};

} // namespace pebblewick::gtk
