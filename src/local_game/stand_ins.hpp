#pragma once

#include "local_game/chat_view.hpp"
#include "local_game/key_capture.hpp"
#include "local_game/local_session.hpp"

namespace pebblewick::local_game {

// Stand-ins with the start values of modules that are not built yet.

// The chat editor starts closed, so closing it has nothing to do.
class ClosedChatStandIn final : public ChatView {
  public:
    [[nodiscard]] bool is_open() const override { return false; }
    void close_chat() override {}
};

// Starting the capture only marks `capturing`; there is no capture thread to stop.
class KeyCaptureStandIn final : public KeyCapture {
  public:
    explicit KeyCaptureStandIn(LocalSession& session) : m_session(session) {}

    [[nodiscard]] Result<void> start() override {
        m_session.capturing.exchange(true);
        return {};
    }
    void stop() override {}

  private:
    LocalSession& m_session;
};

} // namespace pebblewick::local_game
