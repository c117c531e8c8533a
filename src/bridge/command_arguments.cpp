/*
 * Turns single JSON values from a page's call arguments into typed parameters and builds the
 * refusal texts the page gets back. Each decoder receives the value under its key, or null when
 * the key is absent, checks presence first, then type, then any range or character rule, and stops
 * at the first failure. missing_key, invalid and wrong_type build the Error texts, and describe
 * with dump shows the offending value inside them.
 */
#include "bridge/command_arguments.hpp"

#include <algorithm>
#include <limits>

namespace pebblewick::arguments {
namespace {

// Compact output with invalid UTF-8 replaced rather than thrown on, so describing a malformed
// string never fails; the text is copied by data and size into a std::string.
std::string dump(const PageJson& value) {
    const auto text = value.dump(-1, ' ', false, PageJson::error_handler_t::replace);
    return {text.data(), text.size()};
}

// Any other byte, including space, dot and any non-ASCII byte, makes the name invalid.
bool is_event_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
}

} // namespace

// Integer and floating JSON both pass; the double may round a large integer (2^53 + 1 becomes
// 2^53), which is why the raw value travels alongside.
Result<JsonNumber> number_at(const Site& site, const PageJson& value) {
    if (!value.is_number()) {
        return wrong_type(site, value, "f64");
    }
    return JsonNumber{value.get<double>(), value};
}

Result<std::string> text_at(const Site& site, const PageJson& value) {
    if (!value.is_string()) {
        return wrong_type(site, value, "a string");
    }
    const auto& text = value.get_ref<const PageJson::string_t&>();
    return std::string(text.data(), text.size());
}

Error missing_key(const Site& site) {
    return error("command " + std::string(site.command) + " missing required key " + std::string(site.key));
}

Error invalid(const Site& site, std::string_view description) {
    return error("invalid args `" + std::string(site.key) + "` for command `" + std::string(site.command) +
                 "`: " + std::string(description));
}

// Signed and unsigned integers read the same; strings are dumped with their quotes, so the text
// "true" shows as `string "true"`, while arrays and objects show only their kind.
std::string describe(const PageJson& value) {
    switch (value.type()) {
    case PageJson::value_t::null:
        return "null";
    case PageJson::value_t::boolean:
        return "boolean `" + dump(value) + "`";
    case PageJson::value_t::number_integer:
    case PageJson::value_t::number_unsigned:
        return "integer `" + dump(value) + "`";
    case PageJson::value_t::number_float:
        return "floating point `" + dump(value) + "`";
    case PageJson::value_t::string:
        return "string " + dump(value);
    case PageJson::value_t::array:
        return "sequence";
    case PageJson::value_t::object:
        return "map";
    default:
        return "unsupported value";
    }
}

Error wrong_type(const Site& site, const PageJson& value, std::string_view expected) {
    return invalid(site, "invalid type: " + describe(value) + ", expected " + std::string(expected));
}

Result<bool> Bool::decode(const Site& site, const PageJson* value) const {
    if (value == nullptr) {
        return missing_key(site);
    }
    if (!value->is_boolean()) {
        return wrong_type(site, *value, "a boolean");
    }
    return value->get<bool>();
}

Result<JsonNumber> Number::decode(const Site& site, const PageJson* value) const {
    if (value == nullptr) {
        return missing_key(site);
    }
    return number_at(site, *value);
}

Result<std::string> Text::decode(const Site& site, const PageJson* value) const {
    if (value == nullptr) {
        return missing_key(site);
    }
    return text_at(site, *value);
}

// Absence and null both give an empty optional, but a present value of another type, such as 5, is
// still refused.
Result<std::optional<std::string>> OptionalText::decode(const Site& site, const PageJson* value) const {
    if (value == nullptr || value->is_null()) {
        return std::optional<std::string>{};
    }
    auto text = text_at(site, *value);
    if (!text.ok()) {
        return text.error();
    }
    return std::optional<std::string>(std::move(text).value());
}

// An empty array gives an empty list; the first non-string element ends decoding, and its refusal
// names the list's key.
Result<std::vector<std::string>> TextList::decode(const Site& site, const PageJson* value) const {
    if (value == nullptr) {
        return missing_key(site);
    }
    if (!value->is_array()) {
        return wrong_type(site, *value, "a sequence");
    }
    std::vector<std::string> texts;
    texts.reserve(value->size());
    for (const auto& item : *value) {
        auto text = text_at(site, item);
        if (!text.ok()) {
            return text.error();
        }
        texts.push_back(std::move(text).value());
    }
    return texts;
}

Result<std::string> EventName::decode(const Site& site, const PageJson* value) const {
    if (value == nullptr) {
        return missing_key(site);
    }
    auto name = text_at(site, *value);
    if (!name.ok()) {
        return name;
    }
    // An empty name is refused, as is "a.b" because of the dot.
    if (name.value().empty() || !std::ranges::all_of(name.value(), is_event_name_char)) {
        return invalid(site, "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
    }
    return name;
}

Result<std::uint32_t> ListenerId::decode(const Site& site, const PageJson* value) const {
    if (value == nullptr) {
        return missing_key(site);
    }
    // Only integer JSON passes the type check, so 1.0 is refused as the wrong type.
    if (!value->is_number_integer() || value->is_number_float()) {
        return wrong_type(site, *value, "u32");
    }
    // Negative integers are stored signed and fail here, as does 4294967296; both get the "invalid
    // value" text rather than the type text.
    const bool in_range = value->is_number_unsigned() &&
                          value->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
    if (!in_range) {
        return invalid(site, "invalid value: " + describe(*value) + ", expected u32");
    }
    return static_cast<std::uint32_t>(value->get<std::uint64_t>());
}

} // namespace pebblewick::arguments
