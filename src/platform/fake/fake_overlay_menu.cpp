/*
 * Records menu item changes in the shared log, using each entry's text as the name a test marks to
 * fail; a failing call records nothing.
 */
#include "platform/fake/fake_overlay_menu.hpp"

namespace pebblewick::fake {

Result<void> FakeStatusItem::set_text(std::string text) {
    std::string entry = "status " + text;
    if (m_log.should_fail(entry)) {
        return error("status item failed");
    }
    m_log.record(std::move(entry));
    return {};
}

Result<void> FakeStatusItem::set_enabled(bool enabled) {
    std::string entry = std::string("status enabled ") + (enabled ? "true" : "false");
    if (m_log.should_fail(entry)) {
        return error("status item failed");
    }
    m_log.record(std::move(entry));
    return {};
}

Result<void> FakeCheckItem::set_checked(bool checked) {
    // Example: with name "pin", set_checked(true) gives the entry "check pin true", which is also
    // the text a test passes to fail.
    std::string entry = "check " + m_name + (checked ? " true" : " false");
    if (m_log.should_fail(entry)) {
        return error(m_name + " item failed");
    }
    m_log.record(std::move(entry));
    return {};
}

} // namespace pebblewick::fake
