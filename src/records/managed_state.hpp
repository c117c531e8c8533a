#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace pebblewick {

// One shared record per type for the whole process, reachable from every thread.
class ManagedState {
  public:
    // Registering a type that is already registered keeps the first record; answers whether the
    // given record was taken.
    template <typename T> bool manage(std::shared_ptr<T> record) {
        std::lock_guard lock(m_mutex);
        return m_records.try_emplace(std::type_index(typeid(T)), std::move(record)).second;
    }

    // Empty when the type is not registered; callers that cannot do without it treat that as fatal.
    template <typename T> [[nodiscard]] std::shared_ptr<T> find() const {
        std::lock_guard lock(m_mutex);
        const auto found = m_records.find(std::type_index(typeid(T)));
        return found == m_records.end() ? nullptr : std::static_pointer_cast<T>(found->second);
    }

    // For threads that must never wait (the drag hook): also empty while another thread
    // registers or looks up a record.
    template <typename T> [[nodiscard]] std::shared_ptr<T> try_find() const {
        std::unique_lock lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            return nullptr;
        }
        const auto found = m_records.find(std::type_index(typeid(T)));
        return found == m_records.end() ? nullptr : std::static_pointer_cast<T>(found->second);
    }

  private:
    mutable std::mutex m_mutex;
    std::map<std::type_index, std::shared_ptr<void>> m_records;
};

} // namespace pebblewick
