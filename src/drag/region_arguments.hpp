#pragma once

#include "bridge/command_arguments.hpp"
#include "support/result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace pebblewick::drag {

// One drag region on the wire: [id, left, top, right, bottom].
struct RegionArgument {
    std::string id;
    arguments::JsonNumber left;
    arguments::JsonNumber top;
    arguments::JsonNumber right;
    arguments::JsonNumber bottom;
};

// The decoder of a list of regions; limits are the command's business.
struct Regions {
    using Value = std::vector<RegionArgument>;
    std::string_view key;
    [[nodiscard]] Result<Value> decode(const arguments::Site& site, const PageJson* value) const;
};

} // namespace pebblewick::drag
