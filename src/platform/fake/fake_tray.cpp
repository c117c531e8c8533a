/*
 * Fakes the notification area, its menu items and the clipboard for tests. Each change builds a
 * log entry and fails without touching state when the log is set to fail that entry; otherwise it
 * records the entry and then updates the kept state. FakeTray keeps every created item by id.
 * build_menu picks the menu from those items, and show_icon stores the icon and the handler, which
 * click calls only for an enabled item.
 */
#include "platform/fake/fake_tray.hpp"

namespace pebblewick::fake {
namespace {

std::string flag(bool value) {
    return value ? "true" : "false";
}

} // namespace

FakeTrayItem::FakeTrayItem(FakeLog& log, std::string id, const platform::TrayItemSpec& spec)
    : m_log(log), m_id(std::move(id)), m_kind(spec.kind), m_text(spec.label), m_enabled(spec.enabled),
      m_checked(spec.checked) {}

// Shared by the setters, which change their state only after this succeeds, so a failed change
// leaves the item as it was.
Result<void> FakeTrayItem::change(std::string entry) {
    if (m_log.should_fail(entry)) {
        return error(m_id + " item failed");
    }
    m_log.record(std::move(entry));
    return {};
}

Result<void> FakeTrayItem::set_text(std::string text) {
    if (auto changed = change("text " + m_id + " " + text); !changed.ok()) {
        return changed;
    }
    std::lock_guard lock(m_mutex);
    m_text = std::move(text);
    return {};
}

Result<void> FakeTrayItem::set_enabled(bool enabled) {
    if (auto changed = change("enabled " + m_id + " " + flag(enabled)); !changed.ok()) {
        return changed;
    }
    std::lock_guard lock(m_mutex);
    m_enabled = enabled;
    return {};
}

Result<void> FakeTrayItem::set_checked(bool checked) {
    // Only check items have a checked state; any other kind fails before anything is logged.
    if (m_kind != platform::TrayItemKind::check) {
        return error(m_id + " is not a check item");
    }
    if (auto changed = change("check " + m_id + " " + flag(checked)); !changed.ok()) {
        return changed;
    }
    std::lock_guard lock(m_mutex);
    m_checked = checked;
    return {};
}

std::string FakeTrayItem::text() const {
    std::lock_guard lock(m_mutex);
    return m_text;
}

bool FakeTrayItem::enabled() const {
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

bool FakeTrayItem::checked() const {
    std::lock_guard lock(m_mutex);
    return m_checked;
}

Result<std::shared_ptr<platform::TrayItem>> FakeTray::create_item(const platform::TrayItemSpec& spec) {
    // The counter advances only for items without an id, so two such items become generated-1 and
    // generated-2. It advances even when creation then fails.
    auto id = spec.id.empty() ? "generated-" + std::to_string(++m_generated) : spec.id;
    const auto entry = "tray item " + id;
    if (m_log.should_fail(entry)) {
        return error("could not create " + id);
    }
    m_log.record(entry);
    auto item = std::make_shared<FakeTrayItem>(m_log, id, spec);
    // An id that is used again replaces the earlier item in the map.
    m_items[id] = item;
    return std::shared_ptr<platform::TrayItem>(item);
}

Result<void> FakeTray::build_menu(const std::vector<std::shared_ptr<platform::TrayItem>>& items) {
    std::string entry = "tray menu";
    for (const auto& item : items) {
        entry += " " + item->id();
    }
    // The menu is replaced only after its entry passes, so a failed build keeps the previous menu.
    if (m_log.should_fail(entry)) {
        return error("could not build the menu");
    }
    m_log.record(entry);
    m_menu.clear();
    for (const auto& item : items) {
        // Each item must have been made by this tray's create_item, as at throws for an unknown
        // id. The menu holds whichever item is currently kept under that id.
        m_menu.push_back(m_items.at(item->id()));
    }
    return {};
}

Result<void> FakeTray::show_icon(const platform::TrayIconSpec& spec, platform::TrayMenuHandler handler) {
    const auto entry = "tray icon " + spec.id + " " + spec.image + " " + spec.tooltip;
    if (m_log.should_fail(entry)) {
        return error("could not show the tray icon");
    }
    m_log.record(entry);
    // A later call replaces both the shown icon and the handler.
    m_shown = spec;
    m_handler = std::move(handler);
    return {};
}

std::vector<std::shared_ptr<FakeTrayItem>> FakeTray::menu() const {
    return m_shown ? m_menu : std::vector<std::shared_ptr<FakeTrayItem>>{};
}

std::shared_ptr<FakeTrayItem> FakeTray::item(const std::string& id) const {
    const auto found = m_items.find(id);
    return found == m_items.end() ? nullptr : found->second;
}

bool FakeTray::click(const std::string& id) {
    const auto clicked = item(id);
    // With no handler yet (the icon not shown), an unknown id or a disabled item, the click goes
    // nowhere.
    if (!m_handler || !clicked || !clicked->enabled()) {
        return false;
    }
    m_handler(id);
    return true;
}

Result<void> FakeClipboard::copy_text(platform::Window& owner, const std::string& text) {
    const auto entry = "clipboard " + owner.label() + " " + text;
    if (m_log.should_fail(entry)) {
        return error("clipboard unavailable");
    }
    m_log.record(entry);
    m_text = text;
    return {};
}

} // namespace pebblewick::fake
