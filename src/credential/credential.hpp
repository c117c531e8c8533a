#pragma once

#include "platform/data_protection.hpp"
#include "platform/diagnostics.hpp"
#include "support/blocking_pool.hpp"
#include "support/result.hpp"

#include <filesystem>
#include <functional>
#include <mutex>

namespace pebblewick::credential {

// What the device-credential commands work with. Lives as long as the command registry.
struct CredentialStore {
    platform::DataProtection& protection;
    // Where a failed protection says why: the code the page gets cannot tell the causes apart.
    platform::Diagnostics& diagnostics;
    SpawnBlocking spawn_blocking;
    // The program's local application-data folder; fails when it cannot be resolved.
    std::function<Result<std::filesystem::path>()> data_folder;
    // The temporary file has one fixed name, so two writers at once would mix their bytes.
    std::mutex write_lock;
};

} // namespace pebblewick::credential
