#pragma once

#include "platform/menu_item.hpp"
#include "support/result.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pebblewick::platform {

enum class TrayItemKind { text, check };

// One menu item as it is created.
struct TrayItemSpec {
    // Empty: the desktop gives the item an id of its own, which no handler matches.
    std::string id;
    TrayItemKind kind = TrayItemKind::text;
    std::string label;
    bool enabled = true;
    // Only for check items.
    bool checked = false;
};

// A created menu item. Its changes are callable from any thread: off the main thread they are
// queued to the main loop in call order and answer success once queued.
class TrayItem : public MenuItem, public CheckMenuItem {
  public:
    [[nodiscard]] virtual const std::string& id() const = 0;
};

struct TrayIconSpec {
    std::string id;
    // The application's default window icon, as default_window_icon() answers it.
    std::string image;
    std::string tooltip;
};

// Called on the main thread with the id of the clicked item, for clicks on enabled items only.
using TrayMenuHandler = std::function<void(const std::string& item_id)>;

// The desktop's notification area, with one icon and its menu. Main thread only.
class TrayHost {
  public:
    virtual ~TrayHost() = default;
    [[nodiscard]] virtual Result<std::shared_ptr<TrayItem>> create_item(const TrayItemSpec& spec) = 0;
    // One menu of these items, in this order.
    [[nodiscard]] virtual Result<void> build_menu(const std::vector<std::shared_ptr<TrayItem>>& items) = 0;
    // The application's default window icon, when it has one.
    [[nodiscard]] virtual std::optional<std::string> default_window_icon() const = 0;
    // Shows the icon with the menu built last; the menu opens on a left and on a right click.
    [[nodiscard]] virtual Result<void> show_icon(const TrayIconSpec& spec, TrayMenuHandler handler) = 0;
};

} // namespace pebblewick::platform
