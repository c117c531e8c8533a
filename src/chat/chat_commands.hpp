#pragma once

#include "bridge/command_registry.hpp"
#include "chat/chat.hpp"

#include <string>

namespace pebblewick::chat {

// The bodies of the chat commands, after the bridge's window guard.
[[nodiscard]] CommandResult chat_open(Chat& chat, double x, double y);
[[nodiscard]] CommandResult chat_update(Chat& chat, const std::string& current, const std::string& previous);
[[nodiscard]] CommandResult chat_close(Chat& chat);

[[nodiscard]] Result<void> add_chat_commands(CommandRegistry& commands, Chat& chat);

} // namespace pebblewick::chat
