#include "common/released_memory_watch.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

namespace pebblewick::testing {
namespace {

std::atomic<const std::string*> watched_text{nullptr};
std::atomic<std::size_t> blocks_found{0};

} // namespace

ReleasedMemoryWatch::ReleasedMemoryWatch(std::string text) : m_text(std::move(text)) {
    blocks_found.store(0);
    watched_text.store(&m_text, std::memory_order_release);
}

ReleasedMemoryWatch::~ReleasedMemoryWatch() {
    stop();
    // Released unzeroed, the watched text would be found by the next watch of it.
    std::memset(m_text.data(), 0, m_text.size());
}

void ReleasedMemoryWatch::stop() {
    watched_text.store(nullptr, std::memory_order_release);
}

std::size_t ReleasedMemoryWatch::blocks_holding_text() const {
    return blocks_found.load();
}

} // namespace pebblewick::testing

// The replacements take and release memory as the standard library's own do, with malloc and
// free. A new block is filled with a pattern first, so what a block is found holding when it is
// released was written there since, never left over from an earlier owner.
#if PEBBLEWICK_RELEASE_WATCH

namespace {

constexpr int fresh_block_pattern = 0xA5;

void search_released(void* block) noexcept {
    const auto* text = pebblewick::testing::watched_text.load(std::memory_order_acquire);
    if (text == nullptr || block == nullptr) {
        return;
    }
    // The whole usable block: a string may have held the text beyond its current length.
    if (::memmem(block, ::malloc_usable_size(block), text->data(), text->size()) != nullptr) {
        pebblewick::testing::blocks_found.fetch_add(1, std::memory_order_relaxed);
    }
}

void* take_block(std::size_t size) noexcept {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        std::memset(block, fresh_block_pattern, ::malloc_usable_size(block));
    }
    return block;
}

void* take_block_or_throw(std::size_t size) {
    void* block = take_block(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void release_block(void* block) noexcept {
    search_released(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) {
    return take_block_or_throw(size);
}
void* operator new[](std::size_t size) {
    return take_block_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return take_block(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return take_block(size);
}
void operator delete(void* block) noexcept {
    release_block(block);
}
void operator delete[](void* block) noexcept {
    release_block(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release_block(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release_block(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release_block(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release_block(block);
}

#endif
