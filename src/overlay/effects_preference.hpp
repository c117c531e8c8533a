#pragma once

#include "support/result.hpp"

#include <filesystem>
#include <string_view>

namespace pebblewick::overlay {

inline constexpr std::string_view effects_preference_name = "reduced-effects";

// The reduced-effects preference in `folder`: a missing file is off; an unreadable file or
// content other than "0" or "1" (surrounding white space aside) is an error.
[[nodiscard]] Result<bool> read_effects_preference(const std::filesystem::path& folder);
// Creates the folder and its parents, then replaces the file whole with "1\n" or "0\n".
[[nodiscard]] Result<void> write_effects_preference(const std::filesystem::path& folder, bool reduced);

} // namespace pebblewick::overlay
