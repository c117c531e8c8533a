#include "bridge/reply_once.hpp"

#include "support/secret_json.hpp"

#include <nlohmann/json.hpp>
#include <utility>

namespace pebblewick {

ReplyOnce::ReplyOnce(std::string command, std::unique_ptr<platform::CommandReply> reply)
    : m_command(std::move(command)), m_reply(std::move(reply)) {}

ReplyOnce::~ReplyOnce() {
    if (m_reply) {
        refuse("Command " + m_command + " failed");
    }
}

// A body's text may hold bytes that are not UTF-8; they are replaced rather than thrown over. An
// answer may be the device credential, of which the writing leaves no stray copy.
void ReplyOnce::answer(const CommandResult& result) {
    if (!m_reply) {
        return;
    }
    auto reply = std::move(m_reply);
    if (result.ok()) {
        reply->resolve(dump_json_wiping(result.value()));
    } else {
        reply->reject(dump_json_wiping(std::string(result.code().text())));
    }
}

void ReplyOnce::refuse(std::string_view text) {
    if (!m_reply) {
        return;
    }
    auto reply = std::move(m_reply);
    reply->reject(dump_json_wiping(std::string(text)));
}

} // namespace pebblewick
