#include "support/atomic_file.hpp"

#include "support/file_descriptor.hpp"

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <fcntl.h>
#include <mutex>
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

void remove_temporaries(const fs::path& target) {
    const auto prefix = temporary_prefix(target);
    std::error_code failure;
    for (fs::directory_iterator entry(folder_of(target), failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const auto name = entry->path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(temporary_suffix)) {
            ::unlink(entry->path().c_str());
        }
    }
}

// Every writer holds the folder shared while its temporary file exists, and the lock ends with
// its process. So a writer that gets the folder to itself knows that every temporary file there
// was left by a writer that died, and removes them before it writes.
Result<FileDescriptor> enter_folder(const fs::path& target) {
    const auto folder = folder_of(target);
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid()) {
        return system_error("Could not open", folder);
    }
    if (::flock(directory.get(), LOCK_EX | LOCK_NB) == 0) {
        remove_temporaries(target);
    }
    if (::flock(directory.get(), LOCK_SH) != 0) {
        return system_error("Could not lock", folder);
    }
    return directory;
}

// What a replacement keeps of the file it replaces.
struct Replaced {
    // A new file is readable by the user alone.
    mode_t mode = S_IRUSR | S_IWUSR;
};

// A file whose owner may not write it was made read-only, and writing over it would be refused,
// so replacing it is too, for every user (root's rename would go through). Anything other than a
// regular file is left to the rename.
Result<Replaced> what_is_replaced(const fs::path& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return Replaced{};
    }
    if ((status.st_mode & S_IWUSR) == 0) {
        return error("Could not replace " + target.string() + ": the file is read-only");
    }
    return Replaced{.mode = status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)};
}

Result<fs::path> write_temporary(const fs::path& target, std::string_view bytes, mode_t mode) {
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
    auto written = write_all(file.get(), bytes, path);
    if (written.ok() && ::fchmod(file.get(), mode) != 0) {
        written = system_error("Could not set the permissions of", path);
    }
    if (written.ok() && ::fsync(file.get()) != 0) {
        written = system_error("Could not flush", path);
    }
    if (!written.ok()) {
        ::unlink(path.c_str());
        return written.error();
    }
    return path;
}

// The replacements under way in this process, so that its end can wait for them.
class ReplacementsInFlight {
  public:
    void enter() {
        std::lock_guard lock(m_mutex);
        ++m_count;
    }
    void leave() {
        {
            std::lock_guard lock(m_mutex);
            --m_count;
        }
        m_none_left.notify_all();
    }
    bool wait_for_none(std::chrono::nanoseconds limit) {
        std::unique_lock lock(m_mutex);
        return m_none_left.wait_for(lock, limit, [this] { return m_count == 0; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_none_left;
    std::size_t m_count = 0;
};

ReplacementsInFlight& replacements_in_flight() {
    static ReplacementsInFlight replacements;
    return replacements;
}

class ReplacementUnderWay {
  public:
    ReplacementUnderWay() { replacements_in_flight().enter(); }
    ~ReplacementUnderWay() { replacements_in_flight().leave(); }
    ReplacementUnderWay(const ReplacementUnderWay&) = delete;
    ReplacementUnderWay& operator=(const ReplacementUnderWay&) = delete;
    ReplacementUnderWay(ReplacementUnderWay&&) = delete;
    ReplacementUnderWay& operator=(ReplacementUnderWay&&) = delete;
};

} // namespace

Result<void> replace_file_atomically(const fs::path& target, std::string_view bytes) {
    const ReplacementUnderWay under_way;
    auto folder = enter_folder(target);
    if (!folder.ok()) {
        return folder.error();
    }
    const auto replaced = what_is_replaced(target);
    if (!replaced.ok()) {
        return replaced.error();
    }
    const auto temporary = write_temporary(target, bytes, replaced.value().mode);
    if (!temporary.ok()) {
        return temporary.error();
    }
    if (::rename(temporary.value().c_str(), target.c_str()) != 0) {
        auto failure = system_error("Could not replace", target);
        ::unlink(temporary.value().c_str());
        return failure;
    }
    // The rename has taken effect for every reader; a failed flush only weakens what a power
    // loss keeps, so it does not turn the write into a failure.
    static_cast<void>(::fsync(folder.value().get()));
    return {};
}

bool wait_for_file_replacements(std::chrono::nanoseconds limit) {
    return replacements_in_flight().wait_for_none(limit);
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
