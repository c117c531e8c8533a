#pragma once

#include <cstdio>
#include <cstdlib>

namespace pebblewick::fuzz {

// A property that no input may break. Aborting makes libFuzzer keep the input as a crash, with
// the sentence naming what broke above its stack.
inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", property);
        std::abort();
    }
}

} // namespace pebblewick::fuzz
