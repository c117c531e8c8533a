#pragma once

namespace pebblewick::local_game {

// What local play and the network relay need of the chat editor.
class ChatView {
  public:
    virtual ~ChatView() = default;
    [[nodiscard]] virtual bool is_open() const = 0;
    virtual void close_chat() = 0;
};

} // namespace pebblewick::local_game
