#include "bridge/reply_once.hpp"

#include <nlohmann/json.hpp>
#include <utility>

namespace pebblewick {
namespace {

// A body's text may hold bytes that are not UTF-8; they are replaced rather than thrown over.
std::string to_json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

ReplyOnce::ReplyOnce(std::string command, std::unique_ptr<platform::CommandReply> reply)
    : m_command(std::move(command)), m_reply(std::move(reply)) {}

ReplyOnce::~ReplyOnce() {
    if (m_reply) {
        refuse("Command " + m_command + " failed");
    }
}

void ReplyOnce::answer(const CommandResult& result) {
    if (!m_reply) {
        return;
    }
    auto reply = std::move(m_reply);
    if (result.ok()) {
        reply->resolve(to_json_text(result.value()));
    } else {
        reply->reject(to_json_text(std::string(result.code().text())));
    }
}

void ReplyOnce::refuse(std::string_view text) {
    if (!m_reply) {
        return;
    }
    auto reply = std::move(m_reply);
    reply->reject(to_json_text(std::string(text)));
}

} // namespace pebblewick
