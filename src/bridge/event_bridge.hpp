#pragma once

#include "bridge/command_registry.hpp"
#include "platform/command_bridge.hpp"
#include "support/result.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace pebblewick {

// The host end of the event bridge: it keeps which window listens to which event (through the
// framework's listen and unlisten commands) and hands an event only to windows that listen.
// Emitting takes one short lock of its own and never waits for the main thread, so hook threads
// may emit while they hold their own locks.
class EventBridge final : public platform::EventSink {
  public:
    explicit EventBridge(platform::EventSink& windows);

    [[nodiscard]] Result<void> emit(std::optional<std::string> label, std::string event,
                                    std::string payload_json) override;

    // Adds "plugin:event|listen" and "plugin:event|unlisten".
    [[nodiscard]] Result<void> add_commands(CommandRegistry& commands);

    // A window whose page is gone (reloaded or destroyed) has no listeners left.
    void forget_window(std::string_view label);

  private:
    [[nodiscard]] bool listens(std::string_view label, std::string_view event) const;

    platform::EventSink& m_windows;
    mutable std::mutex m_mutex;
    std::set<std::tuple<std::string, std::string, std::uint32_t>, std::less<>> m_listeners;
};

} // namespace pebblewick
