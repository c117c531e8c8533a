#include "platform/gtk/script_reply.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "support/secret_bytes.hpp"

#include <string_view>

namespace pebblewick::gtk {
namespace {

// An answer may be the device credential: its envelope is zeroed when the last holder lets it
// go, whether the main loop handed it to the page or dropped it unrun.
struct WipingDelete {
    void operator()(std::string* text) const {
        wipe_text(*text);
        delete text;
    }
};

// {"<key>":<value>} in one buffer of its final size, so no outgrown copy is left behind; the
// value's own text is zeroed once copied.
std::shared_ptr<const std::string> envelope_of(std::string_view key, std::string& json_value) {
    const std::string_view value = json_value.empty() ? std::string_view("null") : json_value;
    std::shared_ptr<std::string> envelope(new std::string, WipingDelete{});
    envelope->reserve(key.size() + value.size() + 5);
    envelope->append("{\"").append(key).append("\":").append(value).append("}");
    wipe_text(json_value);
    return envelope;
}

} // namespace

struct ScriptReply::Channel {
    GObjectPtr<JSCContext> context;
    WebKitScriptMessageReply* reply;
};

void ScriptReply::ChannelFree::operator()(Channel* channel) const {
    webkit_script_message_reply_unref(channel->reply);
    delete channel;
}

ScriptReply::ScriptReply(GtkMainThread& main_thread, JSCContext* context, WebKitScriptMessageReply* reply)
    : m_main_thread(main_thread),
      m_channel(new Channel{add_ref(context), webkit_script_message_reply_ref(reply)}) {}

ScriptReply::~ScriptReply() {
    if (m_channel) {
        std::string dropped(R"("Command was dropped without an answer")");
        answer(envelope_of("err", dropped));
    }
}

void ScriptReply::resolve(std::string json_value) {
    answer(envelope_of("ok", json_value));
}

void ScriptReply::reject(std::string json_value) {
    answer(envelope_of("err", json_value));
}

void ScriptReply::answer(std::shared_ptr<const std::string> envelope) {
    if (!m_channel) {
        return;
    }
    // WebKit and JSC objects belong to the main thread, including their last unref.
    std::shared_ptr<Channel> channel(m_channel.release(), ChannelFree{});
    m_main_thread.run_or_post([channel, envelope = std::move(envelope)] {
        GObjectPtr<JSCValue> value(jsc_value_new_string(channel->context.get(), envelope->c_str()));
        webkit_script_message_reply_return_value(channel->reply, value.get());
    });
}

} // namespace pebblewick::gtk
