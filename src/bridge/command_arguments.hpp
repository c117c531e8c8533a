#pragma once

#include "bridge/page_json.hpp"
#include "support/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pebblewick::arguments {

// Where a value is decoded, for the refusal texts the pages see.
struct Site {
    std::string_view command;
    std::string_view key;
};

[[nodiscard]] Error missing_key(const Site& site);
[[nodiscard]] Error invalid(const Site& site, std::string_view description);
// The decoder's description of a JSON value of the wrong type, e.g. `string "true"`.
[[nodiscard]] std::string describe(const PageJson& value);
[[nodiscard]] Error wrong_type(const Site& site, const PageJson& value, std::string_view expected);

// Every JSON number decodes to a double; the raw value stays for commands that need an integer.
struct JsonNumber {
    double value = 0;
    PageJson raw;
};

// The decoding of one JSON value that is present, for decoders of composite values.
[[nodiscard]] Result<JsonNumber> number_at(const Site& site, const PageJson& value);
[[nodiscard]] Result<std::string> text_at(const Site& site, const PageJson& value);

// Each decoder names one key and turns the value under it (null when the key is missing) into
// the body's parameter, or refuses with the bridge's text. Limits are the commands' business.
struct Bool {
    using Value = bool;
    std::string_view key;
    [[nodiscard]] Result<Value> decode(const Site& site, const PageJson* value) const;
};

struct Number {
    using Value = JsonNumber;
    std::string_view key;
    [[nodiscard]] Result<Value> decode(const Site& site, const PageJson* value) const;
};

struct Text {
    using Value = std::string;
    std::string_view key;
    [[nodiscard]] Result<Value> decode(const Site& site, const PageJson* value) const;
};

// A text, or none when the value is null or the key is missing.
struct OptionalText {
    using Value = std::optional<std::string>;
    std::string_view key;
    [[nodiscard]] Result<Value> decode(const Site& site, const PageJson* value) const;
};

// An array of texts, of any length.
struct TextList {
    using Value = std::vector<std::string>;
    std::string_view key;
    [[nodiscard]] Result<Value> decode(const Site& site, const PageJson* value) const;
};

// The event bridge's own types: an event name of letters, digits, "-", "/", ":" and "_", and
// the numeric handler and event ids, which are unsigned 32-bit integers.
struct EventName {
    using Value = std::string;
    std::string_view key;
    [[nodiscard]] Result<Value> decode(const Site& site, const PageJson* value) const;
};

struct ListenerId {
    using Value = std::uint32_t;
    std::string_view key;
    [[nodiscard]] Result<Value> decode(const Site& site, const PageJson* value) const;
};

} // namespace pebblewick::arguments
