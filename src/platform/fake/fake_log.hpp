#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pebblewick::fake {

// One ordered record of every call and event the fake platform sees, shared by all fakes
// of a test, so a test can check the order of effects across windows, threads and events.
class FakeLog {
  public:
    void record(std::string entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }

    std::vector<std::string> entries() const {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

    void clear() {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

    // A call named here fails instead of acting; the name is the same text the call records.
    void fail(std::string call) {
        std::lock_guard lock(m_mutex);
        m_failing.insert(std::move(call));
    }

    void heal(const std::string& call) {
        std::lock_guard lock(m_mutex);
        m_failing.erase(call);
    }

    bool should_fail(const std::string& call) const {
        std::lock_guard lock(m_mutex);
        return m_failing.contains(call);
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
    std::set<std::string> m_failing;
};

} // namespace pebblewick::fake
