/*
 * Fake sealing: the sealed form is the key byte, then each plain byte masked with a fixed byte and
 * the key, then a four-byte FNV-1a check of the key and the plain bytes. unprotect undoes the mask
 * and recomputes the check, refusing a short input, a foreign key byte or a mismatch. While the
 * keyring is marked unavailable both calls fail.
 */
#include "platform/fake/fake_data_protection.hpp"

#include <cstdint>

namespace pebblewick::fake {
namespace {

constexpr std::size_t check_size = 4;

// FNV-1a over the key and the plain bytes: a changed byte or another key fails the check.
std::uint32_t check_of(unsigned char key, std::span<const unsigned char> plain) {
    std::uint32_t hash = 2166136261U;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 16777619U;
    };
    mix(key);
    for (const auto byte : plain) {
        mix(byte);
    }
    return hash;
}

unsigned char masked(unsigned char byte, unsigned char key) {
    // XOR is its own inverse, so the same function both seals and unseals a byte.
    return static_cast<unsigned char>(byte ^ 0xA5U ^ key);
}

} // namespace

Result<SecretBytes> FakeDataProtection::protect(std::span<const unsigned char> plain) {
    if (!m_available) {
        return error("the keyring is locked");
    }
    // Example: 3 plain bytes give 1 + 3 + 4 = 8 sealed bytes.
    SecretBytes sealed(1 + plain.size() + check_size);
    sealed.data()[0] = m_user_key;
    for (std::size_t index = 0; index < plain.size(); ++index) {
        sealed.data()[1 + index] = masked(plain[index], m_user_key);
    }
    const auto check = check_of(m_user_key, plain);
    for (std::size_t index = 0; index < check_size; ++index) {
        // The check is stored lowest byte first.
        sealed.data()[1 + plain.size() + index] = static_cast<unsigned char>(check >> (8 * index));
    }
    return sealed;
}

Result<SecretBytes> FakeDataProtection::unprotect(std::span<const unsigned char> sealed) {
    // Every call is counted, the refused ones included, because the count comes before the
    // availability check.
    ++m_unprotect_calls;
    if (!m_available) {
        return error("the keyring is locked");
    }
    // Five bytes is the least a sealed form has (key plus check, for empty plain text); a shorter
    // input is refused before the sizes are subtracted.
    if (sealed.size() < 1 + check_size || sealed[0] != m_user_key) {
        return error("not protected with this user's key");
    }
    // Example: 8 sealed bytes give 8 - 1 - 4 = 3 plain bytes.
    SecretBytes plain(sealed.size() - 1 - check_size);
    for (std::size_t index = 0; index < plain.size(); ++index) {
        plain.data()[index] = masked(sealed[1 + index], m_user_key);
    }
    std::uint32_t stored = 0;
    for (std::size_t index = 0; index < check_size; ++index) {
        stored |= static_cast<std::uint32_t>(sealed[1 + plain.size() + index]) << (8 * index);
    }
    // The check is recomputed over the unmasked bytes and compared with the stored one, which is
    // read back lowest byte first.
    if (stored != check_of(m_user_key, plain.view())) {
        return error("the protected bytes were changed");
    }
    return plain;
}

} // namespace pebblewick::fake
