#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pebblewick {

// Which window label may call which command. A pair that is not listed is refused before any
// program code runs, so the table is the first and widest gate of the bridge.
class AccessTable {
  public:
    struct Entry {
        std::string command;
        std::vector<std::string> labels;
    };

    AccessTable() = default;
    explicit AccessTable(std::vector<Entry> entries);

    [[nodiscard]] bool allows(std::string_view command, std::string_view label) const;
    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }

  private:
    std::vector<Entry> m_entries;
};

// The program's own grants: every command to exactly one window, event subscription to all three.
[[nodiscard]] AccessTable default_access_table();

} // namespace pebblewick
