#pragma once

#include "support/result.hpp"

#include <cstddef>
#include <filesystem>
#include <string>

namespace pebblewick {

struct SmallFile {
    bool missing = false;
    // At most the limit and one byte more, so that a caller can tell a file that is too long.
    std::string bytes;
};

// Reads a small file the host keeps. It is opened without blocking and only a regular file is
// read: a FIFO or a device in the file's place would otherwise hold the reader, and whatever lock
// it holds, for good. A missing file is not an error. The error texts are the system's.
[[nodiscard]] Result<SmallFile> read_small_file(const std::filesystem::path& path, std::size_t limit);

} // namespace pebblewick
