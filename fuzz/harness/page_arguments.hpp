#pragma once

#include "bridge/page_message.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pebblewick::fuzz {

// The input as the arguments of a call to `command`, read by the bridge's one message parser so
// that its size, depth and UTF-8 limits apply as they do to a page's call. Empty when the bridge
// refuses the arguments; the seed files are plain argument values.
inline std::optional<PageJson> page_arguments(std::string_view command, const std::uint8_t* data,
                                              std::size_t size) {
    const std::string message = R"({"command":")" + std::string(command) + R"(","args":)" +
                                std::string(reinterpret_cast<const char*>(data), size) + "}";
    auto read = read_page_message(message);
    if (!read.ok() || !read.value().arguments.ok()) {
        return std::nullopt;
    }
    return std::move(read).value().arguments.value();
}

} // namespace pebblewick::fuzz
