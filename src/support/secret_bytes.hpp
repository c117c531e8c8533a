#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace pebblewick {

// Overwrites memory with zero bytes in a way the compiler may not drop as a dead store.
void wipe_bytes(void* data, std::size_t size);
void wipe_text(std::string& text);

// A buffer that may hold a secret. Its size is fixed when it is made, so it never moves its bytes
// to a new allocation behind the caller, and the bytes are zeroed before the memory is released.
class SecretBytes {
  public:
    explicit SecretBytes(std::size_t size) : m_bytes(size) {}
    SecretBytes(SecretBytes&& other) noexcept = default;
    SecretBytes& operator=(SecretBytes&& other) noexcept {
        wipe_bytes(m_bytes.data(), m_bytes.size());
        m_bytes = std::move(other.m_bytes);
        return *this;
    }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { wipe_bytes(m_bytes.data(), m_bytes.size()); }

    [[nodiscard]] unsigned char* data() { return m_bytes.data(); }
    [[nodiscard]] const unsigned char* data() const { return m_bytes.data(); }
    [[nodiscard]] std::size_t size() const { return m_bytes.size(); }
    [[nodiscard]] std::span<const unsigned char> view() const { return m_bytes; }

  private:
    std::vector<unsigned char> m_bytes;
};

} // namespace pebblewick
