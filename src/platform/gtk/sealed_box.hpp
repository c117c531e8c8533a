#pragma once

#include "support/result.hpp"
#include "support/secret_bytes.hpp"

#include <cstddef>
#include <span>

namespace pebblewick::gtk {

// The size of a data-protection key.
[[nodiscard]] std::size_t sealing_key_size();
// A new random key; fails only when the crypto library cannot start.
[[nodiscard]] Result<SecretBytes> make_sealing_key();

// The nonce followed by the ciphertext and its tag; nothing else.
[[nodiscard]] Result<SecretBytes> seal_bytes(const SecretBytes& key, std::span<const unsigned char> plain);
// Fails for bytes too short to hold a nonce and a tag, or that this key did not seal.
[[nodiscard]] Result<SecretBytes> open_bytes(const SecretBytes& key, std::span<const unsigned char> sealed);

} // namespace pebblewick::gtk
