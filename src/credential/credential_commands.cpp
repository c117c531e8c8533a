#include "credential/credential_commands.hpp"

#include "credential/credential_file.hpp"
#include "support/blocking_pool.hpp"
#include "support/secret_bytes.hpp"
#include "support/trace.hpp"

#include <mutex>
#include <optional>

namespace pebblewick::credential {

CommandResult credential_read(CredentialStore& store) {
    auto folder = store.data_folder();
    if (!folder.ok()) {
        return error_codes::credential_path_failed;
    }
    const auto path = std::move(folder).value() / credential_file_name;
    auto answer = answer_from_pool<CommandResult>(store.spawn_blocking, [&store, &path] {
        return read_credential_file(store.protection, store.diagnostics, path);
    });
    trace_mark("device credential read");
    return answer ? std::move(*answer) : CommandResult(error_codes::credential_read_failed);
}

CommandResult credential_write(CredentialStore& store, std::string& credential) {
    if (credential.empty() || credential.size() > longest_credential_text) {
        wipe_text(credential);
        return error_codes::invalid_credential;
    }
    auto folder = store.data_folder();
    if (!folder.ok()) {
        wipe_text(credential);
        return error_codes::credential_path_failed;
    }
    // The task uses the text in place: this call waits until the task has answered or was dropped,
    // so no copy of the text is made and the one zeroed is the only one.
    auto answer = answer_from_pool<CommandResult>(
        store.spawn_blocking, [&store, &credential, folder = std::move(folder).value()]() -> CommandResult {
            const std::scoped_lock lock(store.write_lock);
            if (const auto code =
                    write_credential_file(store.protection, store.diagnostics, credential, folder)) {
                return *code;
            }
            return nlohmann::json(nullptr);
        });
    wipe_text(credential);
    return answer ? std::move(*answer) : CommandResult(error_codes::credential_write_failed);
}

Result<void> add_credential_commands(CommandRegistry& commands, CredentialStore& store) {
    if (auto added = commands.add(CommandSpec{"credential_read", WindowLabel::main, Runs::task_runtime},
                                  [&store](const Caller&) { return credential_read(store); });
        !added.ok()) {
        return added;
    }
    return commands.add(
        CommandSpec{"credential_write", WindowLabel::main, Runs::task_runtime},
        // Taken in place, so the decoded text that is zeroed is the only one.
        [&store](const Caller&, std::string&& credential) { return credential_write(store, credential); },
        arguments::Text{"credential"});
}

} // namespace pebblewick::credential
