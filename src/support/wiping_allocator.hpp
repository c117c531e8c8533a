#pragma once

#include "support/secret_bytes.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace pebblewick {

// Takes memory as std::allocator does and zeroes it before giving it back, for containers whose
// contents may be a secret: a container that grows hands its outgrown buffers back through here
// too, so no earlier copy is left behind either.
template <typename T> class WipingAllocator {
  public:
    using value_type = T;

    WipingAllocator() noexcept = default;
    template <typename Other> WipingAllocator(const WipingAllocator<Other>&) noexcept {}

    [[nodiscard]] T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* block, std::size_t count) noexcept {
        wipe_bytes(block, count * sizeof(T));
        std::allocator<T>().deallocate(block, count);
    }

    template <typename Other> bool operator==(const WipingAllocator<Other>&) const noexcept { return true; }
};

using WipingString = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

} // namespace pebblewick
