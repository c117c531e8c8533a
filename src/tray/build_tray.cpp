/*
 * Creates the tray's items through the platform host, builds the menu from them, shows the icon
 * with a click handler, and then hands four of the items to the overlay's Control.
 */
#include "tray/build_tray.hpp"

#include "tray/tray_menu.hpp"
#include "tray/tray_menu_event.hpp"

namespace pebblewick::tray {
namespace {

platform::TrayItemSpec spec_of(const MenuRow& row) {
    return platform::TrayItemSpec{
        .id = std::string(row.id),
        .kind = row.kind,
        .label = std::string(row.label),
        .enabled = row.enabled,
        .checked = row.checked,
    };
}

} // namespace

Result<void> build_tray(Tray& tray) {
    auto& host = tray.platform.host;
    // Sized to the menu up front and filled by row, so the vector stays in menu order although the
    // items are created in creation_order.
    std::vector<std::shared_ptr<platform::TrayItem>> items(menu_rows.size());
    for (const auto row : creation_order) {
        auto created = host.create_item(spec_of(menu_rows.at(row)));
        if (!created.ok()) {
            return created.error();
        }
        items.at(row) = std::move(created).value();
    }
    if (auto built = host.build_menu(items); !built.ok()) {
        return built;
    }
    const auto icon = host.default_window_icon();
    if (!icon) {
        return error("Missing tray icon");
    }
    // The handler holds the tray by reference, so the Tray has to outlive the icon.
    if (auto shown = host.show_icon(
            platform::TrayIconSpec{
                .id = std::string(icon_id),
                .image = *icon,
                .tooltip = std::string(tooltip),
            },
            [&tray](const std::string& item) { handle_tray_menu_event(tray, item); });
        !shown.ok()) {
        return shown;
    }
    // The items are stored only once every step has succeeded, so after a failure tray.items stays
    // empty; the click handler checks for that before it touches the status row.
    tray.items = std::move(items);
    tray.neighbours.register_control(overlay::ControlItems{
        .focus_toggle = *tray.items.at(focus_toggle_row),
        .invite_copy = *tray.items.at(invite_copy_row),
        .reduce_effects = *tray.items.at(reduce_effects_row),
        .status = *tray.items.at(status_row),
    });
    // The argument means "hide", so false is a request to show.
    tray.neighbours.request_overlay_visibility(false);
    return {};
}

} // namespace pebblewick::tray
