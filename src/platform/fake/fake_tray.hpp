#pragma once

#include "platform/clipboard.hpp"
#include "platform/fake/fake_log.hpp"
#include "platform/tray.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pebblewick::fake {

// An item of the fake tray. Records "text <id> <text>", "enabled <id> true|false" and
// "check <id> true|false", each failing when that entry is set to fail, and keeps its state.
class FakeTrayItem final : public platform::TrayItem {
  public:
    FakeTrayItem(FakeLog& log, std::string id, const platform::TrayItemSpec& spec);

    [[nodiscard]] const std::string& id() const override { return m_id; }
    [[nodiscard]] Result<void> set_text(std::string text) override;
    [[nodiscard]] Result<void> set_enabled(bool enabled) override;
    [[nodiscard]] Result<void> set_checked(bool checked) override;

    [[nodiscard]] platform::TrayItemKind kind() const { return m_kind; }
    [[nodiscard]] std::string text() const;
    [[nodiscard]] bool enabled() const;
    [[nodiscard]] bool checked() const;

  private:
    [[nodiscard]] Result<void> change(std::string entry);

    FakeLog& m_log;
    const std::string m_id;
    const platform::TrayItemKind m_kind;
    mutable std::mutex m_mutex;
    std::string m_text;
    bool m_enabled;
    bool m_checked;
};

// The notification area of the fake platform. Creation records "tray item <id>" (an item
// without an id gets "generated-<n>"), "tray menu <ids...>" and "tray icon <id> <image>
// <tooltip>"; each fails when its entry is set to fail. A click reaches the handler only on an
// enabled item, as on the desktop.
class FakeTray final : public platform::TrayHost {
  public:
    explicit FakeTray(FakeLog& log) : m_log(log) {}

    [[nodiscard]] Result<std::shared_ptr<platform::TrayItem>>
    create_item(const platform::TrayItemSpec& spec) override;
    [[nodiscard]] Result<void>
    build_menu(const std::vector<std::shared_ptr<platform::TrayItem>>& items) override;
    [[nodiscard]] std::optional<std::string> default_window_icon() const override { return m_icon; }
    [[nodiscard]] Result<void> show_icon(const platform::TrayIconSpec& spec,
                                         platform::TrayMenuHandler handler) override;

    void set_default_window_icon(std::optional<std::string> icon) { m_icon = std::move(icon); }
    // The items of the shown menu, in menu order; empty until the icon is shown.
    [[nodiscard]] std::vector<std::shared_ptr<FakeTrayItem>> menu() const;
    [[nodiscard]] std::shared_ptr<FakeTrayItem> item(const std::string& id) const;
    [[nodiscard]] std::optional<platform::TrayIconSpec> icon() const { return m_shown; }
    // A click on the item with this id; true when it reached the handler.
    bool click(const std::string& id);

  private:
    FakeLog& m_log;
    std::optional<std::string> m_icon{"dev.pebblewick.app"};
    int m_generated = 0;
    std::map<std::string, std::shared_ptr<FakeTrayItem>> m_items;
    std::vector<std::shared_ptr<FakeTrayItem>> m_menu;
    std::optional<platform::TrayIconSpec> m_shown;
    platform::TrayMenuHandler m_handler;
};

// Records "clipboard <owner label> <text>" and keeps the text; fails when that entry is set to
// fail, leaving the clipboard as it was.
class FakeClipboard final : public platform::Clipboard {
  public:
    explicit FakeClipboard(FakeLog& log) : m_log(log) {}
    [[nodiscard]] Result<void> copy_text(platform::Window& owner, const std::string& text) override;
    [[nodiscard]] std::optional<std::string> text() const { return m_text; }

  private:
    FakeLog& m_log;
    std::optional<std::string> m_text;
};

} // namespace pebblewick::fake
