#pragma once

#include "bridge/command_result.hpp"
#include "platform/command_bridge.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace pebblewick {

// Holds a call's reply channel and answers it exactly once. A call that is dropped without an
// answer (its task died with an exception) is still refused, so no page promise hangs.
class ReplyOnce {
  public:
    ReplyOnce(std::string command, std::unique_ptr<platform::CommandReply> reply);
    ReplyOnce(const ReplyOnce&) = delete;
    ReplyOnce& operator=(const ReplyOnce&) = delete;
    ~ReplyOnce();

    void answer(const CommandResult& result);
    // A refusal of the bridge itself (access, name, arguments): a text, never an ErrorCode.
    void refuse(std::string_view text);

  private:
    std::string m_command;
    std::unique_ptr<platform::CommandReply> m_reply;
};

} // namespace pebblewick
