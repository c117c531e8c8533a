/*
 * Keeps the bridge's grants as a list of command entries, each with the window labels allowed to
 * call it, and answers whether one command and label pair is granted by searching that list.
 */
#include "bridge/access_table.hpp"

#include <algorithm>
#include <utility>

namespace pebblewick {

AccessTable::AccessTable(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

// Only the first entry with the command counts; an unknown command or an unlisted label gives
// false, e.g. allows("chat_close", "main") finds the entry but its only label is "chat".
bool AccessTable::allows(std::string_view command, std::string_view label) const {
    const auto entry = std::ranges::find(m_entries, command, &Entry::command);
    return entry != m_entries.end() && std::ranges::find(entry->labels, label) != entry->labels.end();
}

// Lookup is a linear search, so the entries' order does not affect which pairs pass, as long as no
// command appears twice.
AccessTable default_access_table() {
    return AccessTable({
        {"app_exit", {"main"}},
        {"app_request_exit", {"main"}},
        {"chat_close", {"chat"}},
        {"chat_open", {"main"}},
        {"chat_update", {"chat"}},
        {"credential_read", {"main"}},
        {"credential_write", {"main"}},
        {"focus_read", {"main"}},
        {"focus_set", {"main"}},
        {"invite_publish", {"main"}},
        {"local_available", {"main"}},
        {"local_control", {"main"}},
        {"local_controls", {"main"}},
        {"local_overlay_status", {"overlay"}},
        {"local_set_controls", {"main"}},
        {"local_start", {"main"}},
        {"network_bounds", {"main"}},
        {"network_publish", {"main"}},
        {"network_read", {"overlay"}},
        {"overlay_drag_regions", {"overlay"}},
        {"overlay_place", {"overlay"}},
        {"overlay_reduced_effects", {"overlay"}},
        {"overlay_renderer_failed", {"overlay"}},
        {"plugin:deep-link|get_current", {"main"}},
        {"plugin:event|listen", {"chat", "main", "overlay"}},
        {"plugin:event|unlisten", {"chat", "main", "overlay"}},
        {"plugin:window|close", {"main"}},
        {"preview_reduced_effects", {"main"}},
    });
}

} // namespace pebblewick
