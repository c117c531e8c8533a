#pragma once

#include "support/result.hpp"

#include <filesystem>
#include <string_view>

namespace pebblewick::gtk {

// The program's roaming application-data folder: the user's configuration folder plus the
// application identifier.
[[nodiscard]] Result<std::filesystem::path> roaming_app_folder(std::string_view identifier);
// The program's local application-data folder: the user's data folder plus the identifier.
[[nodiscard]] Result<std::filesystem::path> local_app_folder(std::string_view identifier);
// The program's folder for files made anew by each run: the user's runtime folder (or, where
// the session has none, the cache folder) plus the identifier.
[[nodiscard]] std::filesystem::path runtime_app_folder(std::string_view identifier);

} // namespace pebblewick::gtk
