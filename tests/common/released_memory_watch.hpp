#pragma once

#include <cstddef>
#include <string>

// A sanitizer owns operator delete and keeps released memory to itself.
#define PEBBLEWICK_RELEASE_WATCH 1
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#undef PEBBLEWICK_RELEASE_WATCH
#define PEBBLEWICK_RELEASE_WATCH 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#undef PEBBLEWICK_RELEASE_WATCH
#define PEBBLEWICK_RELEASE_WATCH 0
#endif
#endif

namespace pebblewick::testing {

// Memory cannot be read once it is released, so whether a buffer was zeroed first shows only at
// its release: while a watch is on, every block released through operator delete, by any thread,
// is searched for one text. Blocks the C library releases directly (GLib's, for one) are not seen.
// One watch at a time.
class ReleasedMemoryWatch {
  public:
    // False in the sanitizer builds, where nothing is searched.
    static constexpr bool available = PEBBLEWICK_RELEASE_WATCH == 1;

    explicit ReleasedMemoryWatch(std::string text);
    ReleasedMemoryWatch(const ReleasedMemoryWatch&) = delete;
    ReleasedMemoryWatch& operator=(const ReleasedMemoryWatch&) = delete;
    ~ReleasedMemoryWatch();

    // Ends the watch; the blocks released from then on are not searched.
    void stop();
    // How many released blocks held the text so far.
    [[nodiscard]] std::size_t blocks_holding_text() const;

  private:
    std::string m_text;
};

} // namespace pebblewick::testing
