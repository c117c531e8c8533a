/*
 * Checks a page's command message and builds an IncomingCommand from it. Every rejection text is
 * JSON-encoded, so the page receives it as a string value.
 */
#include "platform/page_message.hpp"

#include <nlohmann/json.hpp>

namespace pebblewick::platform {
namespace {

Error rejection(std::string_view text) {
    return error(nlohmann::json(text).dump());
}

} // namespace

Result<IncomingCommand> read_page_message(std::string label, std::string_view text) {
    // Checking the size before parsing keeps oversized input from being parsed at all.
    if (text.size() > max_page_message_bytes) {
        return rejection("Command message too large");
    }
    // Called with exceptions off, malformed JSON yields a discarded value instead of throwing.
    const auto message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        return rejection("Invalid command message");
    }
    const auto command = message.find("command");
    if (command == message.end() || !command->is_string()) {
        return rejection("Invalid command message");
    }
    const auto args = message.find("args");
    // Missing args become "{}". Args that are present are re-serialized whatever their JSON type,
    // so [1,2] becomes "[1,2]".
    return IncomingCommand{
        .label = std::move(label),
        .name = command->get<std::string>(),
        .raw_args = args == message.end() ? std::string("{}") : args->dump(),
    };
}

} // namespace pebblewick::platform
