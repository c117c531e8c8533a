#pragma once

#include "bridge/command_registry.hpp"
#include "credential/credential.hpp"

#include <string>

namespace pebblewick::credential {

// The bodies of the two commands, after the bridge's window guard. Both hand the file work to the
// blocking pool and wait for it.
[[nodiscard]] CommandResult credential_read(CredentialStore& store);
// `credential` is overwritten with zero bytes once it has been protected.
[[nodiscard]] CommandResult credential_write(CredentialStore& store, std::string& credential);

// Adds credential_read and credential_write; `store` must outlive the registry.
[[nodiscard]] Result<void> add_credential_commands(CommandRegistry& commands, CredentialStore& store);

} // namespace pebblewick::credential
