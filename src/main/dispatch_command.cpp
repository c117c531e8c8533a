/*
 * Routes each incoming page call through the access table, the registry lookup, payload parsing
 * and argument preparation, refusing through a shared ReplyOnce at the first failure. A prepared
 * call runs at once on the main thread or is moved with its reply into a task of the task pool.
 */
#include "main/dispatch_command.hpp"

#include "main/command_payload.hpp"
#include "main/reply_once.hpp"

#include <exception>
#include <iostream>
#include <utility>

namespace pebblewick {
namespace {

void run_and_reply(const std::string& command, const CommandRegistry::Prepared& prepared, ReplyOnce& reply) {
    try {
        // An exception from the body is written to standard error with the command's name and goes
        // no further here.
        reply.answer(prepared());
    } catch (const std::exception& failure) {
        std::cerr << "Command " << command << " failed: " << failure.what() << '\n';
    }
}

} // namespace

void dispatch_command(const AccessTable& access, const CommandRegistry& commands, TaskPool& task_runtime,
                      platform::IncomingCommand call, std::unique_ptr<platform::CommandReply> reply) {
    // The reply is shared so a task can keep it alive after this function returns.
    auto answer = std::make_shared<ReplyOnce>(call.name, std::move(reply));
    if (!access.allows(call.name, call.label)) {
        answer->refuse("Command " + call.name + " not allowed by ACL");
        return;
    }
    const auto* entry = commands.find(call.name);
    if (entry == nullptr) {
        answer->refuse("Command " + call.name + " not found");
        return;
    }
    auto args = parse_payload(call.name, call.raw_args);
    if (!args.ok()) {
        answer->refuse(args.error().text);
        return;
    }
    auto prepared = entry->prepare(Caller{std::move(call.label)}, std::move(args).value());
    if (!prepared.ok()) {
        answer->refuse(prepared.error().text);
        return;
    }
    if (entry->runs == Runs::main_thread) {
        run_and_reply(call.name, prepared.value(), *answer);
        return;
    }
    // The name, prepared call and reply are moved into the task, which owns them until it runs.
    task_runtime.spawn([command = std::move(call.name), prepared = std::move(prepared).value(),
                        answer = std::move(answer)] { run_and_reply(command, prepared, *answer); });
}

} // namespace pebblewick
