#include "bridge/page_json.hpp"

#include <string>

namespace pebblewick {
namespace {

// One character of a message as the JSON reader takes it in. The reader keeps the raw characters
// it has read since the last text or number began in a vector of these, to quote in its error
// texts, and that vector takes its memory from the default allocator; a character that zeroes
// itself when it is destroyed leaves nothing behind in it, since the vector destroys each one
// before it lets the memory go, whether it clears, grows or ends.
class WipedChar {
  public:
    explicit WipedChar(char value) : m_value(value) {}
    WipedChar(const WipedChar&) = default;
    WipedChar& operator=(const WipedChar&) = default;
    ~WipedChar() { *static_cast<volatile char*>(&m_value) = 0; }

    explicit operator char() const { return m_value; }
    explicit operator unsigned char() const { return static_cast<unsigned char>(m_value); }
    bool operator==(const WipedChar&) const = default;

  private:
    char m_value;
};

} // namespace
} // namespace pebblewick

// What the JSON reader asks of its character type: the end-of-input mark, and the way between a
// character and the code it works with (that of an unsigned byte, as for char).
template <> struct std::char_traits<pebblewick::WipedChar> {
    using char_type = pebblewick::WipedChar;
    using int_type = int;

    static constexpr int_type eof() noexcept { return -1; }
    static int_type to_int_type(const char_type& c) noexcept { return static_cast<unsigned char>(c); }
    static char_type to_char_type(int_type code) noexcept { return char_type(static_cast<char>(code)); }
};

namespace pebblewick {
namespace {

// The message's bytes, handed to the reader one at a time as WipedChar codes.
class WipedInput {
  public:
    using char_type = WipedChar;

    explicit WipedInput(std::string_view text) : m_next(text.begin()), m_end(text.end()) {}

    std::char_traits<char_type>::int_type get_character() {
        if (m_next == m_end) {
            return std::char_traits<char_type>::eof();
        }
        return static_cast<unsigned char>(*m_next++);
    }

  private:
    std::string_view::iterator m_next;
    std::string_view::iterator m_end;
};

} // namespace
} // namespace pebblewick

// The characters the reader's error texts quote: all it has read since the last text or number
// began, so after a fault in or behind the credential's text, the secret. The library would copy
// them into a std::string, then into each error text and exception message built from it, and
// release every one of those unzeroed. Nothing shows those texts to anyone, and what a refusal
// tells the page never rests on the quote, so they quote nothing.
template <>
std::string nlohmann::detail::lexer<pebblewick::PageJson, pebblewick::WipedInput>::get_token_string() const {
    return {};
}

namespace pebblewick {
namespace {

// The library's own entry points build their input from a text of char, and its sax_parse also
// brings in the binary formats' readers, which take no string type but std::string.
using PageReader = nlohmann::detail::parser<PageJson, WipedInput>;

} // namespace

bool scan_page_json(std::string_view text, nlohmann::json_sax<PageJson>& events) {
    return PageReader(WipedInput(text), nullptr, true).sax_parse(&events, true);
}

PageJson parse_page_json(std::string_view text) {
    PageJson value;
    PageReader(WipedInput(text), nullptr, false).parse(true, value);
    return value;
}

} // namespace pebblewick
