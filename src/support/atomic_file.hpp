#pragma once

#include "support/result.hpp"

#include <filesystem>
#include <string_view>

namespace pebblewick {

// Replaces `target` so that a crash or power loss leaves either the old or the new bytes, never
// a mix: the bytes go to `temporary` (same folder), are flushed to disk, then renamed over the
// target, and the folder entry is flushed too. On failure the temporary file is removed.
[[nodiscard]] Result<void> replace_file_atomically(const std::filesystem::path& target,
                                                   const std::filesystem::path& temporary,
                                                   std::string_view bytes);

} // namespace pebblewick
