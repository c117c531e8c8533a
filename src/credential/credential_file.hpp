#pragma once

#include "bridge/command_result.hpp"
#include "platform/data_protection.hpp"
#include "platform/diagnostics.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace pebblewick::credential {

inline constexpr std::string_view credential_file_name = "device-credential.bin";
inline constexpr std::string_view temporary_file_name = "device-credential.tmp";
inline constexpr std::size_t longest_credential_text = 4096;
inline constexpr std::size_t longest_credential_file = 16384;

enum class Protection { protect, unprotect };

// The output bytes, or "CREDENTIAL_PROTECTION_FAILED" after one line on `diagnostics` that says
// why (the keyring's state, never the bytes).
[[nodiscard]] std::variant<SecretBytes, ErrorCode>
protect_credential_bytes(platform::DataProtection& protection, platform::Diagnostics& diagnostics,
                         std::span<const unsigned char> bytes, Protection direction);

// The stored file's bytes to the map text: null is never the answer here, a text or an error code.
[[nodiscard]] CommandResult open_credential_bytes(platform::DataProtection& protection,
                                                  platform::Diagnostics& diagnostics, std::string_view bytes);

// Null when there is no file, else the map text as a JSON string, or an error code. The host never
// parses the text.
[[nodiscard]] CommandResult read_credential_file(platform::DataProtection& protection,
                                                 platform::Diagnostics& diagnostics,
                                                 const std::filesystem::path& path);

// Protects `text`, overwrites it with zero bytes whatever the outcome, and replaces the file in
// `folder` through the temporary file. The file is left as it was when any step fails.
[[nodiscard]] std::optional<ErrorCode> write_credential_file(platform::DataProtection& protection,
                                                             platform::Diagnostics& diagnostics,
                                                             std::string& text,
                                                             const std::filesystem::path& folder);

} // namespace pebblewick::credential
