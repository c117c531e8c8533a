#pragma once

#include "platform/command_bridge.hpp"
#include "platform/gtk/gtk_main_thread.hpp"

#include <memory>
#include <string>
#include <webkit2/webkit2.h>

namespace pebblewick::gtk {

// Answers one page message. Callable from any thread; the answer is handed to WebKit on the
// main thread, at once when answered there with nothing posted before it waiting. The page's
// promise gets {"ok": value} or {"err": value}, which the host script turns into a resolve or a
// reject. A reply dropped unanswered rejects, so no page promise ever hangs.
class ScriptReply final : public platform::CommandReply {
  public:
    ScriptReply(GtkMainThread& main_thread, JSCContext* context, WebKitScriptMessageReply* reply);
    ScriptReply(const ScriptReply&) = delete;
    ScriptReply& operator=(const ScriptReply&) = delete;
    ~ScriptReply() override;

    void resolve(std::string json_value) override;
    void reject(std::string json_value) override;

  private:
    struct Channel;
    struct ChannelFree {
        void operator()(Channel* channel) const;
    };

    void answer(std::shared_ptr<const std::string> envelope);

    GtkMainThread& m_main_thread;
    std::unique_ptr<Channel, ChannelFree> m_channel;
};

} // namespace pebblewick::gtk
