#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace pebblewick {

// A failure carried as a value so it can cross threads and be compared in tests. The text is
// what the host prints or answers (an error code such as "MAIN_ONLY", or a diagnostic text).
struct Error {
    std::string text;

    friend bool operator==(const Error&, const Error&) = default;
};

// No operator bool on purpose: callers say which side they mean (ok(), error(), value()).
template <typename T> class [[nodiscard]] Result {
  public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    [[nodiscard]] const T& value() const& { return std::get<0>(m_state); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(m_state)); }
    [[nodiscard]] const Error& error() const { return std::get<1>(m_state); }

  private:
    std::variant<T, Error> m_state;
};

template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    [[nodiscard]] bool ok() const { return !m_error.has_value(); }
    [[nodiscard]] const Error& error() const { return *m_error; }

  private:
    std::optional<Error> m_error;
};

inline Error error(std::string text) {
    return Error{std::move(text)};
}

} // namespace pebblewick
