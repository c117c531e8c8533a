#pragma once

#include <string_view>

namespace pebblewick {

// A command's failure as the page sees it. The constructor only runs at compile time, so a code
// can never be assembled from argument texts or error details at run time.
class ErrorCode {
  public:
    consteval explicit ErrorCode(std::string_view text) : m_text(text) {
        if (text.empty()) {
            throw "an error code is never empty";
        }
        for (const char c : text) {
            if (!((c >= 'A' && c <= 'Z') || c == '_')) {
                throw "an error code holds only capital letters and underscores";
            }
        }
    }

    [[nodiscard]] constexpr std::string_view text() const { return m_text; }

    friend constexpr bool operator==(ErrorCode, ErrorCode) = default;

  private:
    std::string_view m_text;
};

} // namespace pebblewick
