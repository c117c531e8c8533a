#include "platform/gtk/script_reply.hpp"

#include "platform/gtk/gobject_ptr.hpp"

namespace pebblewick::gtk {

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
        answer(R"({"err":"Command was dropped without an answer"})");
    }
}

void ScriptReply::resolve(std::string json_value) {
    answer("{\"ok\":" + (json_value.empty() ? std::string("null") : json_value) + "}");
}

void ScriptReply::reject(std::string json_value) {
    answer("{\"err\":" + (json_value.empty() ? std::string("null") : json_value) + "}");
}

void ScriptReply::answer(std::string envelope) {
    if (!m_channel) {
        return;
    }
    // WebKit and JSC objects belong to the main thread, including their last unref.
    std::shared_ptr<Channel> channel(m_channel.release(), ChannelFree{});
    m_main_thread.run_or_post([channel, envelope = std::move(envelope)] {
        GObjectPtr<JSCValue> value(jsc_value_new_string(channel->context.get(), envelope.c_str()));
        webkit_script_message_reply_return_value(channel->reply, value.get());
    });
}

} // namespace pebblewick::gtk
