#pragma once

#include "support/result.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace pebblewick {

// A mutex with the data it protects. A holder that leaves by an exception poisons it: the data
// may be half-changed, so every later lock reports the poison instead of handing the data out.
template <typename T> class Guarded {
  public:
    class Lock {
      public:
        Lock(Lock&& other) noexcept = default;
        Lock& operator=(Lock&&) = delete;
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        ~Lock() {
            if (m_lock.owns_lock() && std::uncaught_exceptions() > m_exceptions_on_entry) {
                m_owner->m_poisoned.store(true);
            }
        }

        T& operator*() const { return m_owner->m_value; }
        T* operator->() const { return &m_owner->m_value; }

      private:
        friend class Guarded;
        Lock(Guarded* owner, std::unique_lock<std::mutex> lock)
            : m_owner(owner), m_lock(std::move(lock)), m_exceptions_on_entry(std::uncaught_exceptions()) {}

        Guarded* m_owner;
        std::unique_lock<std::mutex> m_lock;
        int m_exceptions_on_entry;
    };

    template <typename... Args> explicit Guarded(Args&&... args) : m_value(std::forward<Args>(args)...) {}

    [[nodiscard]] Result<Lock> lock() {
        std::unique_lock lock(m_mutex);
        if (m_poisoned.load()) {
            return error("poisoned lock: another task failed inside");
        }
        return Lock(this, std::move(lock));
    }

    // For threads that must never wait (the drag hook): empty when another thread holds the lock.
    [[nodiscard]] Result<std::optional<Lock>> try_lock() {
        std::unique_lock lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            return std::optional<Lock>();
        }
        if (m_poisoned.load()) {
            return error("poisoned lock: another task failed inside");
        }
        return std::optional<Lock>(Lock(this, std::move(lock)));
    }

    [[nodiscard]] bool is_poisoned() const { return m_poisoned.load(); }

  private:
    std::mutex m_mutex;
    std::atomic<bool> m_poisoned{false};
    T m_value;
};

} // namespace pebblewick
