#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace pebblewick {

// The member `key` of a JSON object, or null when the value is no object or has no such member.
template <typename Json> [[nodiscard]] const Json* find_member(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// The same as a value: a missing member reads as JSON null, as the records' comparisons expect.
[[nodiscard]] inline const nlohmann::json& member_or_null(const nlohmann::json& object,
                                                          std::string_view key) {
    static const nlohmann::json null_value;
    const auto* found = find_member(object, key);
    return found == nullptr ? null_value : *found;
}

} // namespace pebblewick
