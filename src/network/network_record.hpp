#pragma once

#include "support/result.hpp"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace pebblewick::network {

// The largest canonical record the host stores and relays, in bytes.
inline constexpr std::size_t max_record_bytes = 65536;

// The one text form of a record: compact, object keys in ascending byte order at every level,
// integers written as integers and floating-point numbers as such.
[[nodiscard]] std::string canonical_text(const nlohmann::json& record);

// The canonical text of a published record that keeps the host's limits. Only what the host
// relies on is checked; the overlay validates the snapshot in full.
[[nodiscard]] Result<std::string> accept_network_record(const nlohmann::json& record);

} // namespace pebblewick::network
