#include "bridge/page_message.hpp"

#include "bridge/command_arguments.hpp"
#include "bridge/page_json.hpp"
#include "support/utf8.hpp"

#include <optional>
#include <string>

namespace pebblewick {
namespace {

constexpr std::string_view unreadable = "Invalid command message";

// Reads the whole message without building it, so nothing recurses whatever the nesting:
// only the top-level command name is kept, and the reading stops once the nesting passes the
// limit. The message object itself is one level above the arguments.
class MessageScan final : public nlohmann::json_sax<PageJson> {
  public:
    std::optional<std::string> command;
    bool too_deep = false;
    bool malformed = false;
    // The JSON text escapes half of a UTF-16 surrogate pair, which no UTF-8 text can hold.
    bool lone_surrogate = false;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t& text) override {
        if (m_depth == 1 && m_key == "command") {
            command.emplace(text.data(), text.size());
        }
        return value();
    }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t& key) override {
        if (m_depth == 1) {
            m_key = key;
        }
        return true;
    }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override {
        malformed = true;
        lone_surrogate = std::string_view(failure.what()).find("surrogate") != std::string_view::npos;
        return false;
    }

  private:
    bool value() {
        if (m_depth == 1 && m_key == "command" && !command) {
            m_command_not_text = true;
        }
        return true;
    }
    bool enter() {
        if (m_depth == 0) {
            m_top_is_object = true;
        }
        if (++m_depth > max_arguments_depth + 1) {
            too_deep = true;
            return false;
        }
        return true;
    }
    bool leave() {
        --m_depth;
        return true;
    }

    std::size_t m_depth = 0;
    PageJson::string_t m_key;
    bool m_top_is_object = false;
    bool m_command_not_text = false;

  public:
    [[nodiscard]] bool has_command() const { return m_top_is_object && command && !m_command_not_text; }
};

std::string_view malformed_description(std::string_view text, const MessageScan& scan) {
    if (!is_valid_utf8(text)) {
        return "payload is not valid UTF-8";
    }
    return scan.lone_surrogate ? "payload holds a lone surrogate" : "payload is not valid JSON";
}

Error refused_arguments(std::string_view command, std::string_view description) {
    return arguments::invalid(arguments::Site{command, "args"}, description);
}

} // namespace

Result<PageCall> read_page_message(std::string_view text) {
    if (text.size() > max_page_message_bytes) {
        return error(std::string(message_too_large));
    }
    MessageScan scan;
    const bool read_whole = scan_page_json(text, scan);
    if (!scan.has_command()) {
        return error(std::string(unreadable));
    }
    const std::string& command = *scan.command;
    if (scan.too_deep) {
        return PageCall{command,
                        refused_arguments(command, "payload nests deeper than " +
                                                       std::to_string(max_arguments_depth) + " levels")};
    }
    // The JSON reader takes a NUL byte for the end of the text, so what follows one would go
    // unread; JSON has no place for a raw NUL at all.
    const bool cut_short = text.find('\0') != std::string_view::npos;
    if (!read_whole || scan.malformed || cut_short) {
        return PageCall{command, refused_arguments(command, malformed_description(text, scan))};
    }
    // Bounded by the scan above, so building the value recurses at most that deep.
    auto message = parse_page_json(text);
    auto args = message.find("args");
    if (args == message.end()) {
        return PageCall{command, PageJson::object()};
    }
    return PageCall{command, std::move(*args)};
}

} // namespace pebblewick
