#pragma once

#include "platform/command_bridge.hpp"
#include "support/result.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pebblewick::local_game {

// Sends one event to one window. The relays answer a code when an event cannot be sent, so the
// sending side reports failure as a value instead of dropping it silently.
class EventOut {
  public:
    virtual ~EventOut() = default;
    [[nodiscard]] virtual Result<void> emit(std::string_view label, std::string_view event,
                                            const nlohmann::json& payload) = 0;
};

// The platform's event sink queues without ever failing, so every send through it succeeds.
class SinkEventOut final : public EventOut {
  public:
    explicit SinkEventOut(platform::EventSink& sink) : m_sink(sink) {}

    [[nodiscard]] Result<void> emit(std::string_view label, std::string_view event,
                                    const nlohmann::json& payload) override {
        m_sink.emit(std::string(label), std::string(event), payload.dump());
        return {};
    }

  private:
    platform::EventSink& m_sink;
};

} // namespace pebblewick::local_game
