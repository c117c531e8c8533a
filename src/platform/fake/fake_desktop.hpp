#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace pebblewick::fake {

// What the fake desktop says about every window at once: which label is the active window.
class FakeDesktop {
  public:
    void set_foreground(std::string label) {
        std::lock_guard lock(m_mutex);
        m_foreground = std::move(label);
    }
    [[nodiscard]] bool is_foreground(const std::string& label) const {
        std::lock_guard lock(m_mutex);
        return m_foreground == label;
    }

  private:
    mutable std::mutex m_mutex;
    std::string m_foreground = "main";
};

} // namespace pebblewick::fake
