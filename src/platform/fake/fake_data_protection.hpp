#pragma once

#include "platform/data_protection.hpp"

#include <atomic>
#include <cstddef>

namespace pebblewick::fake {

// Data protection as the keyring-backed one answers: protection under a key of this user only,
// bytes of another key or changed bytes refused, and every call failing while the keyring is
// locked or absent. The sealed form is not secret; it only has to be unreadable as the text.
class FakeDataProtection final : public platform::DataProtection {
  public:
    explicit FakeDataProtection(unsigned char user_key = 1) : m_user_key(user_key) {}

    [[nodiscard]] Result<SecretBytes> protect(std::span<const unsigned char> plain) override;
    [[nodiscard]] Result<SecretBytes> unprotect(std::span<const unsigned char> sealed) override;

    // The keyring is locked or absent (false) or open (true).
    void set_available(bool available) { m_available = available; }
    [[nodiscard]] std::size_t unprotect_calls() const { return m_unprotect_calls; }

  private:
    unsigned char m_user_key;
    std::atomic<bool> m_available{true};
    std::atomic<std::size_t> m_unprotect_calls{0};
};

} // namespace pebblewick::fake
