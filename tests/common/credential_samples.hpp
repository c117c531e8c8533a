#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pebblewick::testing {

// A credential map as the page stores it: one origin with a well-formed credential.
inline constexpr std::string_view sample_map =
    R"({"https://one.example":{"deviceId":"3f2c9a4e-8b1d-4c7a-9e2f-1a2b3c4d5e6f","secret":"q7Zk_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9"}})";

// A command's refusal as the page receives it: the error code as JSON text.
inline std::string rejection(std::string_view code) {
    return nlohmann::json(code).dump();
}

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

} // namespace pebblewick::testing
