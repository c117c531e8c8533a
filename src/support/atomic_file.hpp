#pragma once

#include "support/result.hpp"

#include <chrono>
#include <filesystem>
#include <string_view>

namespace pebblewick {

// Replaces `target` so that a crash or power loss leaves either the old or the new bytes, never
// a mix: the bytes go to a temporary file of a name of its own in the same folder (created
// exclusively, readable by the user alone), are flushed to disk, then renamed over the target,
// and the folder entry is flushed too. A new file is readable by the user alone; a replaced one
// keeps its permissions, and one its owner may not write (read-only) is refused and left alone.
// Several writers may replace one file at once: the last rename wins and each reports its own
// outcome. Temporary files that a killed writer left are removed by the next write. Succeeds once
// the new bytes are in place, even when the folder could not be flushed afterwards, since a
// reader already sees them.
[[nodiscard]] Result<void> replace_file_atomically(const std::filesystem::path& target,
                                                   std::string_view bytes);

// Waits until no replacement in this process is under way, for at most `limit`; answers whether
// none is. A process about to end waits here so that a save it has begun reaches the disk.
[[nodiscard]] bool wait_for_file_replacements(std::chrono::nanoseconds limit);

// Creates `folder` and any missing parents, flushing each parent that gained an entry so that
// the new folders survive a power loss.
[[nodiscard]] Result<void> create_folders_durably(const std::filesystem::path& folder);

} // namespace pebblewick
