#include "credential/credential_commands.hpp"

#include "credential/credential_file.hpp"
#include "support/secret_bytes.hpp"

#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace pebblewick::credential {
namespace {

// The task's answer; empty when the task ended without one (it threw, or the pool dropped it).
std::optional<CommandResult> run_blocking(CredentialStore& store, std::function<CommandResult()> task) {
    auto promise = std::make_shared<std::promise<CommandResult>>();
    auto answer = promise->get_future();
    // Only the task holds the promise, so a task dropped unrun breaks it and the wait ends.
    store.spawn_blocking([promise = std::move(promise), task = std::move(task)] {
        try {
            promise->set_value(task());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    try {
        return answer.get();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

CommandResult credential_read(CredentialStore& store) {
    auto folder = store.data_folder();
    if (!folder.ok()) {
        return error_codes::credential_path_failed;
    }
    auto answer = run_blocking(store, [&store, path = std::move(folder).value() / credential_file_name] {
        return read_credential_file(store.protection, path);
    });
    return answer ? std::move(*answer) : CommandResult(error_codes::credential_read_failed);
}

CommandResult credential_write(CredentialStore& store, std::string credential) {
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
    auto answer =
        run_blocking(store, [&store, &credential, folder = std::move(folder).value()]() -> CommandResult {
            const std::scoped_lock lock(store.write_lock);
            if (const auto code = write_credential_file(store.protection, credential, folder)) {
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
        [&store](const Caller&, std::string credential) {
            return credential_write(store, std::move(credential));
        },
        arguments::Text{"credential"});
}

} // namespace pebblewick::credential
