#include "support/atomic_file.hpp"

#include "support/file_descriptor.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace pebblewick {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view temporary_suffix = ".tmp";
// A temporary file can be removed under a writer by another writer's clean-up in the moment
// between its creation and its lock; the writer then starts over.
constexpr int write_attempts = 3;

Error system_error(std::string_view action, const fs::path& path) {
    return error(std::string(action) + " " + path.string() + ": " + std::generic_category().message(errno));
}

fs::path folder_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

std::string temporary_prefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

bool flush_folder(const fs::path& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return directory.valid() && ::fsync(directory.get()) == 0;
}

Result<void> write_all(int fd, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return system_error("Could not write", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// A temporary file is in use while its writer holds a lock on it; the lock ends with the
// writer's process, so a file nobody holds was left by a writer that died.
void remove_abandoned_temporaries(const fs::path& target) {
    const auto prefix = temporary_prefix(target);
    std::error_code failure;
    for (const auto& entry : fs::directory_iterator(folder_of(target), failure)) {
        const auto name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(temporary_suffix)) {
            continue;
        }
        FileDescriptor file(::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (file.valid() && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            ::unlink(entry.path().c_str());
        }
    }
}

struct Temporary {
    FileDescriptor file;
    fs::path path;
};

Result<Temporary> create_temporary(const fs::path& target) {
    std::string name = (folder_of(target) / (temporary_prefix(target) + "XXXXXX")).string();
    name += temporary_suffix;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // Mode 0600, created exclusively under a name no other writer holds.
    FileDescriptor file(::mkostemps(buffer.data(), static_cast<int>(temporary_suffix.size()), O_CLOEXEC));
    if (!file.valid()) {
        return system_error("Could not create", name);
    }
    fs::path path(buffer.data());
    if (::flock(file.get(), LOCK_EX) != 0) {
        auto failure = system_error("Could not lock", path);
        ::unlink(path.c_str());
        return failure;
    }
    return Temporary{std::move(file), std::move(path)};
}

enum class Attempt { done, temporary_lost };

Result<Attempt> write_once(const fs::path& target, std::string_view bytes) {
    auto created = create_temporary(target);
    if (!created.ok()) {
        return created.error();
    }
    auto temporary = std::move(created).value();
    auto written = write_all(temporary.file.get(), bytes, temporary.path);
    if (written.ok() && ::fsync(temporary.file.get()) != 0) {
        written = system_error("Could not flush", temporary.path);
    }
    if (!written.ok()) {
        ::unlink(temporary.path.c_str());
        return written.error();
    }
    // Renamed while still locked, so no clean-up can take the file between the flush and here.
    if (::rename(temporary.path.c_str(), target.c_str()) != 0) {
        if (errno == ENOENT) {
            return Attempt::temporary_lost;
        }
        auto failure = system_error("Could not replace", target);
        ::unlink(temporary.path.c_str());
        return failure;
    }
    return Attempt::done;
}

} // namespace

Result<void> replace_file_atomically(const fs::path& target, std::string_view bytes) {
    remove_abandoned_temporaries(target);
    for (int attempt = 0; attempt < write_attempts; ++attempt) {
        auto outcome = write_once(target, bytes);
        if (!outcome.ok()) {
            return outcome.error();
        }
        if (outcome.value() == Attempt::done) {
            // The rename has taken effect for every reader; a failed flush only weakens what a
            // power loss keeps, so it does not turn the write into a failure.
            static_cast<void>(flush_folder(folder_of(target)));
            return {};
        }
    }
    return error("Could not replace " + target.string() + ": its temporary file kept disappearing");
}

Result<void> create_folders_durably(const fs::path& folder) {
    std::vector<fs::path> missing;
    for (auto path = folder; !path.empty() && !fs::exists(path); path = path.parent_path()) {
        missing.push_back(path);
        if (path == path.parent_path()) {
            break;
        }
    }
    std::error_code failure;
    fs::create_directories(folder, failure);
    if (failure) {
        return error(failure.message());
    }
    for (const auto& created : missing) {
        if (!flush_folder(folder_of(created))) {
            return system_error("Could not flush", folder_of(created));
        }
    }
    return {};
}

} // namespace pebblewick
