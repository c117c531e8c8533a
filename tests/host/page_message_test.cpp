#include "platform/page_message.hpp"

#include <gtest/gtest.h>
#include <string>

namespace pebblewick::platform {
namespace {

TEST(PageMessage, CarriesTheViewsLabelAndTheRawArguments) {
    const auto command = read_page_message(
        "overlay", R"({"command":"overlay_place","args":{"playerId":"p","x":1,"label":"main"}})");
    ASSERT_TRUE(command.ok());
    EXPECT_EQ(command.value().label, "overlay");
    EXPECT_EQ(command.value().name, "overlay_place");
    EXPECT_EQ(command.value().raw_args, R"({"label":"main","playerId":"p","x":1})");
}

TEST(PageMessage, MissingArgumentsAreAnEmptyObjectAndOtherValuesPassThrough) {
    EXPECT_EQ(read_page_message("main", R"({"command":"focus_read"})").value().raw_args, "{}");
    EXPECT_EQ(read_page_message("main", R"({"command":"local_control","args":[1,2]})").value().raw_args,
              "[1,2]");
}

struct RefusalCase {
    std::string description;
    std::string text;
    std::string rejection;
};

std::vector<RefusalCase> refusal_cases() {
    const std::string oversized = R"({"command":"chat_update","args":{"current":")" +
                                  std::string(max_page_message_bytes, 'a') + R"("}})";
    return {
        {"not_json", "{command:", R"("Invalid command message")"},
        {"not_an_object", R"(["focus_read"])", R"("Invalid command message")"},
        {"no_command", R"({"args":{}})", R"("Invalid command message")"},
        {"command_not_text", R"({"command":7})", R"("Invalid command message")"},
        {"above_the_size_limit", oversized, R"("Command message too large")"},
    };
}

class PageMessageRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(PageMessageRefusal, RejectsWithAJsonText) {
    const auto command = read_page_message("main", GetParam().text);
    ASSERT_FALSE(command.ok());
    EXPECT_EQ(command.error().text, GetParam().rejection);
}

INSTANTIATE_TEST_SUITE_P(Table, PageMessageRefusal, testing::ValuesIn(refusal_cases()),
                         [](const auto& row) { return row.param.description; });

} // namespace
} // namespace pebblewick::platform
