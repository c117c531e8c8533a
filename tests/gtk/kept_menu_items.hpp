/*
 * Menu items that only remember what they were given, so that overlay code can update its tray
 * rows in tests with no tray. Each setter stores the value under the item's own mutex and always
 * reports success. A reader on another thread therefore sees a whole value, either the old one or
 * the new one.
 */
#pragma once

#include "platform/menu_item.hpp"

#include <mutex>
#include <string>
#include <utility>

namespace pebblewick::testing {

// Tray items without a tray: they keep what was set, for the tests of the overlay in real
// windows.
class KeptMenuText final : public platform::MenuItem {
  public:
    explicit KeptMenuText(std::string text) : m_text(std::move(text)) {}

    [[nodiscard]] Result<void> set_text(std::string text) override {
        std::lock_guard lock(m_mutex);
        m_text = std::move(text);
        return {};
    }
    [[nodiscard]] Result<void> set_enabled(bool enabled) override {
        std::lock_guard lock(m_mutex);
        m_enabled = enabled;
        return {};
    }
    // Returns a copy taken under the lock, so the caller never holds a string that a setter may
    // replace.
    [[nodiscard]] std::string text() const {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

  private:
    mutable std::mutex m_mutex;
    std::string m_text;
    // Starts enabled. set_enabled stores the flag, but nothing in this class reads it back.
    bool m_enabled = true;
};

class KeptCheckMark final : public platform::CheckMenuItem {
  public:
    explicit KeptCheckMark(bool checked) : m_checked(checked) {}

    [[nodiscard]] Result<void> set_checked(bool checked) override {
        std::lock_guard lock(m_mutex);
        m_checked = checked;
        return {};
    }
    [[nodiscard]] bool checked() const {
        std::lock_guard lock(m_mutex);
        return m_checked;
    }

  private:
    mutable std::mutex m_mutex;
    bool m_checked;
};

} // namespace pebblewick::testing
