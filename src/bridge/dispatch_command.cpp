/*
 * Routes one page message to its command. It reads the message, checks the access table, finds the
 * registered entry and lets that entry decode the arguments into a prepared call. The call then
 * runs inline on the main thread or as a task, and its reply goes through a ReplyOnce. Each
 * refusal before the run answers with a text and returns. A body that throws is logged, and its
 * ReplyOnce, left unanswered, refuses when it is destroyed.
 */
#include "bridge/dispatch_command.hpp"

#include "bridge/page_message.hpp"
#include "bridge/reply_once.hpp"
#include "support/on_exit.hpp"
#include "support/secret_bytes.hpp"
#include "support/trace.hpp"

#include <exception>
#include <utility>

namespace pebblewick {
namespace {

// On an exception nothing is answered here; the ReplyOnce then refuses with "Command <name>
// failed" once its last owner lets it go.
void run_and_reply(const std::string& command, const CommandRegistry::Prepared& prepared, ReplyOnce& reply,
                   platform::Diagnostics& diagnostics) {
    trace_mark("command", command);
    try {
        reply.answer(prepared());
    } catch (const std::exception& failure) {
        diagnostics.write_line("Command " + command + " failed: " + failure.what());
    }
}

} // namespace

void dispatch_command(const CommandBridge& bridge, platform::PageMessage message,
                      std::unique_ptr<platform::CommandReply> reply) {
    // A message may carry the device credential: its text is zeroed before it is released,
    // however the call ends, and its parsed arguments zero themselves. What a command decoded from
    // them is the registry's to zero.
    const OnExit wipe_sent([&message] { wipe_text(message.text); });
    // An oversized message is refused without any reading of its text.
    auto read = message.oversized ? Result<PageCall>(error(std::string(message_too_large)))
                                  : read_page_message(message.text);
    if (!read.ok()) {
        // No command name was read, so the throwaway ReplyOnce is built with an empty name.
        ReplyOnce("", std::move(reply)).refuse(read.error().text);
        return;
    }
    const auto call = std::move(read).value();
    const std::string& command = call.command;
    // Shared so that a spawned task can keep the reply alive until its body has run.
    auto answer = std::make_shared<ReplyOnce>(command, std::move(reply));
    if (!bridge.access.allows(command, message.label)) {
        answer->refuse("Command " + command + " not allowed by ACL");
        return;
    }
    const auto* entry = bridge.commands.find(command);
    if (entry == nullptr) {
        answer->refuse("Command " + command + " not found");
        return;
    }
    if (!call.arguments.ok()) {
        answer->refuse(call.arguments.error().text);
        return;
    }
    // The label moves only here, after the access check above has used it.
    auto prepared = entry->prepare(Caller{std::move(message.label)}, call.arguments.value());
    if (!prepared.ok()) {
        answer->refuse(prepared.error().text);
        return;
    }
    if (entry->runs == Runs::main_thread) {
        run_and_reply(command, prepared.value(), *answer, bridge.diagnostics);
        return;
    }
    // The task holds its own copies of the name and the prepared call; diagnostics is held by
    // reference, as CommandBridge outlives every call.
    bridge.task_runtime.spawn(
        [command, prepared = std::move(prepared).value(), answer = std::move(answer),
         &diagnostics = bridge.diagnostics] { run_and_reply(command, prepared, *answer, diagnostics); });
}

} // namespace pebblewick
