#pragma once

#include "platform/data_protection.hpp"

#include <libsecret/secret.h>
#include <mutex>

namespace pebblewick::gtk {

// The Secret Service item that holds the key: this schema, with the attribute "purpose" set to
// data_protection_key_purpose.
extern const SecretSchema data_protection_key_schema;
inline constexpr const char* data_protection_key_purpose = "device-credential";

// Authenticated encryption (XChaCha20-Poly1305, a random nonce stored before the ciphertext)
// under one random key that the user's Secret Service keeps. The key is made on the first
// protection and never kept anywhere else, so a file is useless without the user's unlocked
// keyring.
class SecretDataProtection final : public platform::DataProtection {
  public:
    [[nodiscard]] Result<SecretBytes> protect(std::span<const unsigned char> plain) override;
    [[nodiscard]] Result<SecretBytes> unprotect(std::span<const unsigned char> sealed) override;

  private:
    // Two first protections at once would each make a key, and one file would lose its key.
    std::mutex m_key_lock;
};

} // namespace pebblewick::gtk
