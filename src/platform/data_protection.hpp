#pragma once

#include "support/result.hpp"
#include "support/secret_bytes.hpp"

#include <span>

namespace pebblewick::platform {

// Encryption of small data for the current user alone, with a key the user's desktop keeps. No
// call ever asks the user anything: a key store that is locked or absent makes the call fail.
class DataProtection {
  public:
    virtual ~DataProtection() = default;

    [[nodiscard]] virtual Result<SecretBytes> protect(std::span<const unsigned char> plain) = 0;
    // Fails for bytes that were not protected with this user's key, or were changed since.
    [[nodiscard]] virtual Result<SecretBytes> unprotect(std::span<const unsigned char> sealed) = 0;
};

} // namespace pebblewick::platform
