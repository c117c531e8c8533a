#pragma once

#include "bridge/error_codes.hpp"
#include "support/secret_json.hpp"

#include <nlohmann/json.hpp>
#include <utility>
#include <variant>

namespace pebblewick {

// A command body's answer: a JSON value, or exactly one ErrorCode (never free text). An answer
// may hold the device credential, so its texts are zeroed when it goes.
class [[nodiscard]] CommandResult {
  public:
    CommandResult(nlohmann::json value) : m_state(std::in_place_index<0>, std::move(value)) {}
    CommandResult(ErrorCode code) : m_state(std::in_place_index<1>, code) {}
    CommandResult(const CommandResult&) = default;
    CommandResult(CommandResult&&) noexcept = default;
    CommandResult& operator=(const CommandResult&) = default;
    CommandResult& operator=(CommandResult&&) noexcept = default;
    ~CommandResult() {
        if (auto* value = std::get_if<0>(&m_state)) {
            wipe_json(*value);
        }
    }

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    [[nodiscard]] const nlohmann::json& value() const { return std::get<0>(m_state); }
    [[nodiscard]] ErrorCode code() const { return std::get<1>(m_state); }

  private:
    std::variant<nlohmann::json, ErrorCode> m_state;
};

} // namespace pebblewick
