#pragma once

#include "support/guarded.hpp"

#include <string>
#include <string_view>

namespace pebblewick::network {

// The canonical text of the record the host starts with: no room, local play allowed.
inline constexpr std::string_view initial_network_text = R"({"mode":"local","snapshot":null})";

// The last accepted network record as its canonical JSON text.
struct NetworkState {
    Guarded<std::string> text{std::string(initial_network_text)};
};

} // namespace pebblewick::network
