/*
 * Checks read_page_message, which splits a page's command message into the command name and a
 * separately checked arguments value. Faults in the message as a whole fail the read with one of
 * two fixed texts. Faults inside the arguments leave the read ok and put a refusal naming the
 * command into arguments, so the bridge still knows which command to answer.
 */
#include "bridge/page_message.hpp"

#include <gtest/gtest.h>
#include <string>

namespace pebblewick {
namespace {

using namespace std::string_literals;

TEST(PageMessage, CarriesTheCommandAndItsArgumentsAsSent) {
    const auto call =
        read_page_message(R"({"command":"overlay_place","args":{"playerId":"p","x":1,"label":"main"}})");
    ASSERT_TRUE(call.ok());
    EXPECT_EQ(call.value().command, "overlay_place");
    ASSERT_TRUE(call.value().arguments.ok());
    // The comparison is between parsed JSON values, so the different key order of the expected
    // text does not matter.
    EXPECT_EQ(call.value().arguments.value(), PageJson::parse(R"({"label":"main","playerId":"p","x":1})"));
}

TEST(PageMessage, MissingArgumentsAreAnEmptyObjectAndOtherValuesPassThrough) {
    // Absent args become an empty object, while an array and an explicit null are passed on
    // unchanged.
    EXPECT_EQ(read_page_message(R"({"command":"focus_read"})").value().arguments.value(), PageJson::object());
    EXPECT_EQ(read_page_message(R"({"command":"local_control","args":[1,2]})").value().arguments.value(),
              PageJson::array({1, 2}));
    EXPECT_EQ(read_page_message(R"({"args":null,"command":"local_control"})").value().arguments.value(),
              PageJson(nullptr));
}

struct RefusalCase {
    std::string description;
    std::string text;
    std::string refusal;
};

// The message as a whole cannot be read: nothing can be answered but the message's own text.
std::vector<RefusalCase> message_refusals() {
    // The filler alone is max_page_message_bytes long, so with the surrounding text the message is
    // over the limit and is refused for its size.
    const std::string oversized = R"({"command":"chat_update","args":{"current":")" +
                                  std::string(max_page_message_bytes, 'a') + R"("}})";
    // The s suffix keeps the embedded NUL; a NUL before the command makes the whole message
    // unreadable, unlike the NULs inside or after a message in the argument table.
    return {
        {"not_json", "{command:", "Invalid command message"},
        {"not_an_object", R"(["focus_read"])", "Invalid command message"},
        {"no_command", R"({"args":{}})", "Invalid command message"},
        {"command_not_text", R"({"command":7})", "Invalid command message"},
        {"nul_before_the_command", "{\0\"command\":\"focus_read\"}"s, "Invalid command message"},
        {"command_after_broken_arguments", R"({"args":{"a":},"command":"focus_read"})",
         "Invalid command message"},
        {"above_the_size_limit", oversized, "Command message too large"},
    };
}

class PageMessageRefusal : public testing::TestWithParam<RefusalCase> {};

// Each row must fail the whole read with its fixed text.
TEST_P(PageMessageRefusal, AnswersTheMessagesText) {
    const auto call = read_page_message(GetParam().text);
    ASSERT_FALSE(call.ok());
    EXPECT_EQ(call.error().text, GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(Table, PageMessageRefusal, testing::ValuesIn(message_refusals()),
                         [](const auto& row) { return row.param.description; });

// The command is known, the arguments are not usable: the refusal is the command's own.
std::vector<RefusalCase> argument_refusals() {
    // Every row has a readable command, so the refusal names both the arguments and that command;
    // encoding, surrogate, trailing-text and nesting faults each have their own wording.
    return {
        {"invalid_utf8", "{\"command\":\"focus_set\",\"args\":{\"a\":\"\xC3\x28\"}}",
         "invalid args `args` for command `focus_set`: payload is not valid UTF-8"},
        {"lone_high_surrogate", R"({"command":"focus_set","args":{"a":"\ud800"}})",
         "invalid args `args` for command `focus_set`: payload holds a lone surrogate"},
        {"lone_low_surrogate", R"({"command":"focus_set","args":"\udc00x"})",
         "invalid args `args` for command `focus_set`: payload holds a lone surrogate"},
        {"a_bad_escape_in_a_text_that_speaks_of_surrogates",
         R"({"command":"chat_update","args":{"current":"a surrogate \q"}})",
         "invalid args `args` for command `chat_update`: payload is not valid JSON"},
        {"text_after_the_message", R"({"command":"focus_read"} x)",
         "invalid args `args` for command `focus_read`: payload is not valid JSON"},
        {"nul_inside_a_text", "{\"command\":\"focus_set\",\"args\":\"a\0b\"}"s,
         "invalid args `args` for command `focus_set`: payload is not valid JSON"},
        {"nul_after_the_message", "{\"command\":\"local_available\"}\0 not JSON"s,
         "invalid args `args` for command `local_available`: payload is not valid JSON"},
        {"nesting_past_the_limit",
         R"({"command":"focus_set","args":)" + std::string(max_arguments_depth + 1, '[') +
             std::string(max_arguments_depth + 1, ']') + "}",
         "invalid args `args` for command `focus_set`: payload nests deeper than 64 levels"},
        {"a_hundred_thousand_brackets",
         R"({"command":"focus_set","args":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "invalid args `args` for command `focus_set`: payload nests deeper than 64 levels"},
    };
}

class PageMessageArgumentRefusal : public testing::TestWithParam<RefusalCase> {};

// The streamed text shows the read's own error if a row unexpectedly fails the whole message.
TEST_P(PageMessageArgumentRefusal, KeepsTheCommandForTheBridgesChecks) {
    const auto call = read_page_message(GetParam().text);
    ASSERT_TRUE(call.ok()) << call.error().text;
    ASSERT_FALSE(call.value().arguments.ok());
    EXPECT_EQ(call.value().arguments.error().text, GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(Table, PageMessageArgumentRefusal, testing::ValuesIn(argument_refusals()),
                         [](const auto& row) { return row.param.description; });

} // namespace
} // namespace pebblewick
