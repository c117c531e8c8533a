#pragma once

#include <cctype>
#include <string>

namespace pebblewick::testing {

// A readable description as a test name: every character that is not a letter or digit becomes "_".
inline std::string as_test_name(const std::string& description) {
    std::string name;
    for (const char c : description) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

} // namespace pebblewick::testing
