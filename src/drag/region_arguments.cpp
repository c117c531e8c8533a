/*
 * Decodes the page's "regions" argument: a JSON array whose elements are each five-item arrays
 * [id, left, top, right, bottom]. The first malformed element makes the whole argument fail with
 * its error.
 */
#include "drag/region_arguments.hpp"

#include "records/drag_region.hpp"

#include <algorithm>

namespace pebblewick::drag {
namespace {

Result<RegionArgument> region_at(const arguments::Site& site, const PageJson& value) {
    if (!value.is_array()) {
        return arguments::wrong_type(site, value, "a tuple of size 5");
    }
    // An array of 4 or 6 items is rejected before any field is read.
    if (value.size() != 5) {
        return arguments::invalid(site, "invalid length " + std::to_string(value.size()) +
                                            ", expected a tuple of size 5");
    }
    auto id = arguments::text_at(site, value[0]);
    if (!id.ok()) {
        return id.error();
    }
    RegionArgument region{std::move(id).value(), {}, {}, {}, {}};
    // edges[i] is filled from value[i + 1], since index 0 holds the id, so left, top, right and
    // bottom keep the wire order.
    arguments::JsonNumber* const edges[] = {&region.left, &region.top, &region.right, &region.bottom};
    for (std::size_t index = 0; index < 4; ++index) {
        auto edge = arguments::number_at(site, value[index + 1]);
        if (!edge.ok()) {
            return edge.error();
        }
        *edges[index] = std::move(edge).value();
    }
    return region;
}

} // namespace

Result<std::vector<RegionArgument>> Regions::decode(const arguments::Site& site,
                                                    const PageJson* value) const {
    if (value == nullptr) {
        return arguments::missing_key(site);
    }
    if (!value->is_array()) {
        return arguments::wrong_type(site, *value, "a sequence");
    }
    // The count limit is checked after decoding; a page's long list must not size the memory.
    std::vector<RegionArgument> regions;
    // Example: a list of a million elements reserves only max_drag_regions slots up front. The
    // vector still grows for each element decoded.
    regions.reserve(std::min(value->size(), max_drag_regions));
    for (const auto& element : *value) {
        auto region = region_at(site, element);
        if (!region.ok()) {
            return region.error();
        }
        regions.push_back(std::move(region).value());
    }
    return regions;
}

} // namespace pebblewick::drag
