/*
 * Zeroes through explicit_bzero, which the compiler may not drop. A null pointer is skipped.
 */
#include "support/secret_bytes.hpp"

#include <string.h>

namespace pebblewick {

void wipe_bytes(void* data, std::size_t size) {
    if (data != nullptr) {
        ::explicit_bzero(data, size);
    }
}

void wipe_text(std::string& text) {
    wipe_bytes(text.data(), text.size());
}

} // namespace pebblewick
