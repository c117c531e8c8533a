/*
 * Seals and opens byte buffers with libsodium's XChaCha20-Poly1305 AEAD, keeping nonce, ciphertext
 * and tag together in one SecretBytes. Each entry point first checks that libsodium has started
 * and that the key has the library's key size. Sealing draws a fresh random nonce into the front
 * of the buffer and opening reads it back from there, so a sealed buffer needs nothing but the key
 * to open.
 */
#include "platform/gtk/sealed_box.hpp"

#include <sodium.h>

namespace pebblewick::gtk {
namespace {

constexpr std::size_t nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t tag_size = crypto_aead_xchacha20poly1305_ietf_ABYTES;

bool crypto_ready() {
    // Safe to call from several threads and more than once; -1 means it cannot work at all.
    return sodium_init() >= 0;
}

} // namespace

std::size_t sealing_key_size() {
    return crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
}

Result<SecretBytes> make_sealing_key() {
    if (!crypto_ready()) {
        return error("libsodium could not start");
    }
    SecretBytes key(sealing_key_size());
    crypto_aead_xchacha20poly1305_ietf_keygen(key.data());
    return key;
}

Result<SecretBytes> seal_bytes(const SecretBytes& key, std::span<const unsigned char> plain) {
    if (!crypto_ready() || key.size() != sealing_key_size()) {
        return error("no usable key");
    }
    // For a 10-byte plain text the buffer holds 24 nonce bytes, 10 ciphertext bytes and 16 tag
    // bytes: 50 in all.
    SecretBytes sealed(nonce_size + plain.size() + tag_size);
    randombytes_buf(sealed.data(), nonce_size);
    unsigned long long written = 0;
    // No additional data is bound, and the random bytes just written at the front of the buffer
    // serve as the public nonce.
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + nonce_size, &written, plain.data(),
                                                   plain.size(), nullptr, 0, nullptr, sealed.data(),
                                                   key.data()) != 0 ||
        written != plain.size() + tag_size) {
        return error("encryption failed");
    }
    return sealed;
}

Result<SecretBytes> open_bytes(const SecretBytes& key, std::span<const unsigned char> sealed) {
    if (!crypto_ready() || key.size() != sealing_key_size()) {
        return error("no usable key");
    }
    // Anything shorter cannot hold both a nonce and a tag; a buffer of exactly that size opens to
    // an empty plain text.
    if (sealed.size() < nonce_size + tag_size) {
        return error("too short to be protected data");
    }
    SecretBytes plain(sealed.size() - nonce_size - tag_size);
    unsigned long long written = 0;
    // The tag is checked before any plain text counts: a changed byte or a different key makes
    // decryption fail, and the caller gets an error.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &written, nullptr,
                                                   sealed.data() + nonce_size, sealed.size() - nonce_size,
                                                   nullptr, 0, sealed.data(), key.data()) != 0 ||
        written != plain.size()) {
        return error("the data was not protected with the keyring's key, or was changed since");
    }
    return plain;
}

} // namespace pebblewick::gtk
