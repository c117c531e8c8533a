#include "bridge/page_message.hpp"
#include "harness/invariant.hpp"
#include "support/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pebblewick::fuzz {
namespace {

std::size_t depth_of(const PageJson& value) {
    std::size_t deepest = 0;
    if (value.is_structured()) {
        for (const auto& element : value) {
            const auto depth = depth_of(element);
            deepest = depth > deepest ? depth : deepest;
        }
        return deepest + 1;
    }
    return 0;
}

// Accepted arguments travel on to command bodies, events and the stored records, which write
// them with the strict writer: they must be UTF-8, within the depth limit, and read back the same.
void check_arguments(std::string_view text, const PageCall& call) {
    const auto& arguments = call.arguments.value();
    require(text.find('\0') == std::string_view::npos, "accepted arguments come from a text without NUL");
    require(is_valid_utf8(text), "accepted arguments come from UTF-8 text");
    require(nlohmann::json::accept(text), "accepted arguments come from a JSON text");
    require(depth_of(arguments) <= max_arguments_depth, "accepted arguments keep the depth limit");
    const auto dumped = arguments.dump();
    require(PageJson::parse(dumped) == arguments, "accepted arguments read back as the same value");

    const auto again = PageJson{{"command", call.command}, {"args", arguments}}.dump();
    const auto reread = read_page_message({again.data(), again.size()});
    require(reread.ok() && reread.value().command == call.command,
            "a rewritten message reads the same command");
    require(reread.value().arguments.ok() && reread.value().arguments.value() == arguments,
            "a rewritten message reads the same arguments");
}

// A refusal of the arguments is answered to the page only after the name checks, so it names
// the command and the bridge's own key.
void check_refusal(const PageCall& call) {
    const std::string prefix = "invalid args `args` for command `" + call.command + "`: payload ";
    require(call.arguments.error().text.starts_with(prefix), "a refusal of the arguments names the call");
}

void check(std::string_view text) {
    const auto read = read_page_message(text);
    if (!read.ok()) {
        const auto& refusal = read.error().text;
        require(refusal == "Command message too large" || refusal == "Invalid command message",
                "a refused message answers one of the two message texts");
        require((refusal == "Command message too large") == (text.size() > max_page_message_bytes),
                "only an oversized message is too large");
        return;
    }
    const auto& call = read.value();
    require(is_valid_utf8(call.command), "the command name is UTF-8");
    if (call.arguments.ok()) {
        check_arguments(text, call);
    } else {
        check_refusal(call);
    }
}

} // namespace
} // namespace pebblewick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pebblewick::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
