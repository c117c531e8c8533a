/*
 * Reads and writes the protected device credential. Reading loads the file under a size cap,
 * unprotects its bytes through the platform data protection, and answers with the text only when
 * it is UTF-8. Writing protects the text and wipes the plain copy. It then opens the owner-only
 * folder without following links, writes and flushes a temporary file inside it, and renames that
 * file over the credential. Because the steps share one folder handle, they all act on the same
 * directory.
 */
#include "credential/credential_file.hpp"

#include "support/atomic_file.hpp"
#include "support/file_descriptor.hpp"
#include "support/small_file.hpp"
#include "support/utf8.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pebblewick::credential {
namespace {

namespace fs = std::filesystem;

// Owner-only modes: only the owner may read, write and enter the folder, and only the owner may
// read and write the file.
constexpr mode_t folder_mode = 0700;
constexpr mode_t file_mode = 0600;

std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The folder, made with its parents when missing, and kept to its owner alone whether it is new
// or not: it is opened without following a link, and the file steps work inside this handle.
std::optional<FileDescriptor> enter_folder(const fs::path& folder) {
    // Only the parents go through the shared helper; the last folder is made here so its mode can
    // be set.
    if (!create_folders_durably(folder.parent_path()).ok()) {
        return std::nullopt;
    }
    // An existing folder is accepted, and its mode is forced by the fchmod below. mkdir's mode
    // applies only to a new folder and is narrowed by the umask.
    if (::mkdir(folder.c_str(), folder_mode) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    // O_NOFOLLOW makes the open fail when the last component is a symbolic link, and O_DIRECTORY
    // makes it fail when that component is not a folder.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.valid() || ::fchmod(directory.get(), folder_mode) != 0) {
        return std::nullopt;
    }
    return directory;
}

bool write_all(int fd, std::span<const unsigned char> bytes) {
    // write may store fewer bytes than asked, so the loop advances past what was written. An
    // interrupted call is retried, and any other error stops the loop.
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Created or truncated, never through a link, and readable by the user alone even when an
// earlier file of that name was not; flushed before the rename that makes it the credential.
bool write_temporary(int directory, std::span<const unsigned char> bytes) {
    const std::string name(temporary_file_name);
    // O_NONBLOCK keeps the open from hanging when the name is a FIFO, which the S_ISREG check then
    // rejects.
    FileDescriptor file(::openat(directory, name.c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                 file_mode));
    if (!file.valid()) {
        return false;
    }
    struct stat status {};
    // The type check and fchmod act on the open handle, so an earlier file's looser mode is
    // tightened before any byte is written. The mode given with O_CREAT would not change a file
    // that already exists.
    return ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::fchmod(file.get(), file_mode) == 0 && write_all(file.get(), bytes) && ::fsync(file.get()) == 0;
}

bool replace_credential(int directory) {
    const std::string from(temporary_file_name);
    const std::string to(credential_file_name);
    // Both names resolve against the same folder handle, and the rename replaces any existing
    // credential file in one step.
    if (::renameat(directory, from.c_str(), directory, to.c_str()) != 0) {
        return false;
    }
    // The new file is in place for every reader; a failed flush only weakens what a power loss
    // keeps.
    static_cast<void>(::fsync(directory));
    return true;
}

} // namespace

std::variant<SecretBytes, ErrorCode> protect_credential_bytes(platform::DataProtection& protection,
                                                              platform::Diagnostics& diagnostics,
                                                              std::span<const unsigned char> bytes,
                                                              Protection direction) {
    const bool protecting = direction == Protection::protect;
    auto output = protecting ? protection.protect(bytes) : protection.unprotect(bytes);
    if (!output.ok()) {
        // The page can only say that the keyring is missing or locked; the cause goes here.
        diagnostics.write_line(std::string(protecting ? "Could not protect the device credential: "
                                                      : "Could not read the protected device credential: ") +
                               output.error().text);
        return error_codes::credential_protection_failed;
    }
    return std::move(output).value();
}

CommandResult open_credential_bytes(platform::DataProtection& protection, platform::Diagnostics& diagnostics,
                                    std::string_view bytes) {
    // A file larger than the cap is refused before any unprotection is attempted.
    if (bytes.size() > longest_credential_file) {
        return error_codes::invalid_credential;
    }
    auto plain = protect_credential_bytes(protection, diagnostics, bytes_of(bytes), Protection::unprotect);
    if (const auto* code = std::get_if<ErrorCode>(&plain)) {
        return *code;
    }
    const auto& text = std::get<SecretBytes>(plain);
    const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    // Unprotected bytes that are not UTF-8 are reported as an invalid credential rather than
    // turned into a JSON string.
    if (!is_valid_utf8(view)) {
        return error_codes::invalid_credential;
    }
    return nlohmann::json(std::string(view));
}

CommandResult read_credential_file(platform::DataProtection& protection, platform::Diagnostics& diagnostics,
                                   const fs::path& path) {
    auto file = read_small_file(path, longest_credential_file);
    if (!file.ok()) {
        return error_codes::credential_read_failed;
    }
    if (file.value().missing) {
        return nlohmann::json(nullptr);
    }
    return open_credential_bytes(protection, diagnostics, file.value().bytes);
}

std::optional<ErrorCode> write_credential_file(platform::DataProtection& protection,
                                               platform::Diagnostics& diagnostics, std::string& text,
                                               const fs::path& folder) {
    auto sealed = protect_credential_bytes(protection, diagnostics, bytes_of(text), Protection::protect);
    // The plain text is wiped straight after protection, before any file step, so a later failure
    // leaves no plain copy in `text` either.
    wipe_text(text);
    if (const auto* code = std::get_if<ErrorCode>(&sealed)) {
        return *code;
    }
    const auto directory = enter_folder(folder);
    if (!directory) {
        return error_codes::credential_write_failed;
    }
    // A failed write or rename leaves the old credential file as it was. The temporary file may
    // remain, and the next write truncates it.
    if (!write_temporary(directory->get(), std::get<SecretBytes>(sealed).view()) ||
        !replace_credential(directory->get())) {
        return error_codes::credential_write_failed;
    }
    return std::nullopt;
}

} // namespace pebblewick::credential
