// The host and the page accept invite links by different rules (the page knows the server's
// origin and the deep-link form); one table holds both, so a change to either shows up here and
// in the page's tests.
#include "invite/invite_link_rules.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace pebblewick::invite {
namespace {

TEST(InviteLinks, TheHostAcceptsTheSharedTable) {
    std::ifstream file(PEBBLEWICK_INVITE_LINKS);
    const auto rows = nlohmann::json::parse(file).at("links");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at("name").get<std::string>());
        EXPECT_EQ(is_publishable_invite_link(row.at("link").get<std::string>()), row.at("host").get<bool>());
    }
}

// The limit counts the bytes of the text as given, whatever the URL makes of them.
TEST(InviteLinks, TheHostTakesLinksUpTo2048Bytes) {
    const std::string tail = "/join/q7Zk_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9";
    const auto link_of_size = [&](std::size_t size) {
        const std::string head = "https://";
        return head + std::string(size - head.size() - tail.size() - 4, 'a') + ".com" + tail;
    };

    EXPECT_TRUE(is_publishable_invite_link(link_of_size(2048)));
    EXPECT_FALSE(is_publishable_invite_link(link_of_size(2049)));
    EXPECT_FALSE(is_publishable_invite_link("HTTPS://" + std::string(2100, '/') + "h/join/" +
                                            "q7Zk_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9"))
        << "the slashes fold away in the URL but still count";
}

struct TokenCharCase {
    std::string text;
    bool outside;
};

TEST(InviteLinks, TokenCharactersAreLettersDigitsDashAndUnderscore) {
    for (const auto& [text, outside] : std::vector<TokenCharCase>{
             {"", false},
             {"AZaz09-_", false},
             {"a%41", true},
             {"a.b", true},
             {"a b", true},
             {"\xc3\xa9", true},
             {std::string("a\0b", 3), true},
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(contains_non_token_char(text), outside);
    }
}

} // namespace
} // namespace pebblewick::invite
