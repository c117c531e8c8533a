/*
 * Calls the invite_publish command through a wired host as the main page or the overlay. Each test
 * checks the answer, the stored invite link, the invite-copy tray item and the clipboard. The
 * tests publish, withdraw, are refused or hit a failure. The refusal and failure tests check that
 * the link and the item are left as they were, or that nothing is stored.
 */
#include "bridge_test_support.hpp"
#include "wired_host_fixture.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pebblewick {
namespace {

using testing::Answer;

const std::string link = "https://play.example/join/q7Zk_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9";
// The JSON argument object the command takes, with the link as its only key.
const std::string link_argument = R"({"link":")" + link + R"("})";

// Takes the lock and throws while the guard is alive, so the guard is released during unwinding;
// the tests below expect every later lock of this value to fail.
void poison(Guarded<std::optional<std::string>>& guarded) {
    try {
        auto held = guarded.lock();
        throw std::runtime_error("failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
}

class InvitePublishTest : public testing::WiredHostTest {
  protected:
    void SetUp() override { set_up_host(); }

    // Dereferences lock().value() directly, so call it only while the link lock has not been
    // poisoned.
    [[nodiscard]] std::optional<std::string> stored() { return *control().invite_link.lock().value(); }
    [[nodiscard]] bool copy_enabled() const { return m_tray->item("invite-copy")->enabled(); }
};

TEST_F(InvitePublishTest, APublishedLinkEnablesTheCopyWhichPutsExactlyItOnTheClipboard) {
    const auto answer = call("main", "invite_publish", link_argument);

    EXPECT_EQ(answer.kind, Answer::Kind::resolved);
    EXPECT_EQ(answer.json, "null");
    EXPECT_EQ(stored(), link);
    EXPECT_TRUE(copy_enabled());
    ASSERT_TRUE(m_tray->click("invite-copy"));
    EXPECT_EQ(m_clipboard->text(), link);
}

struct WithdrawCase {
    std::string description;
    std::string arguments;
};

class InviteWithdrawTest : public InvitePublishTest, public ::testing::WithParamInterface<WithdrawCase> {};

// Null and a missing key both withdraw; the item is disabled even when nothing was published.
TEST_P(InviteWithdrawTest, DisablesTheItemAndClearsTheLink) {
    // Runs both cases in one fixture: first a withdraw after a publish, then a withdraw when the
    // first pass has left nothing published.
    for (const bool published_first : {true, false}) {
        SCOPED_TRACE(published_first ? "after a link" : "with no link");
        if (published_first) {
            ASSERT_EQ(call("main", "invite_publish", link_argument).kind, Answer::Kind::resolved);
        }
        // Cleared after the publish, so the log shows only the withdraw, which must be a single
        // disable of the item.
        m_log.clear();

        const auto answer = call("main", "invite_publish", GetParam().arguments);

        EXPECT_EQ(answer.json, "null");
        EXPECT_EQ(m_log.entries(), std::vector<std::string>{"enabled invite-copy false"});
        EXPECT_FALSE(stored().has_value());
        EXPECT_FALSE(copy_enabled());
        EXPECT_FALSE(m_tray->click("invite-copy"));
    }
}

INSTANTIATE_TEST_SUITE_P(Invite, InviteWithdrawTest,
                         ::testing::ValuesIn(std::vector<WithdrawCase>{
                             {"null", R"({"link":null})"},
                             {"missing_key", "{}"},
                         }),
                         [](const auto& row) { return row.param.description; });

struct RefusalCase {
    std::string description;
    std::string label;
    std::string arguments;
    std::string answer;
};

class InviteRefusalTest : public InvitePublishTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refused call leaves the published link and the item as they were.
TEST_P(InviteRefusalTest, KeepsThePublishedLink) {
    ASSERT_EQ(call("main", "invite_publish", link_argument).kind, Answer::Kind::resolved);
    // Allows both the main and overlay labels to call invite_publish, so the overlay row reaches
    // the command and gets MAIN_ONLY from it.
    m_access = AccessTable({{"invite_publish", {"main", "overlay"}}});

    const auto answer = call(GetParam().label, "invite_publish", GetParam().arguments);

    EXPECT_EQ(answer.kind, Answer::Kind::rejected);
    EXPECT_EQ(answer.json, GetParam().answer);
    EXPECT_EQ(stored(), link);
    EXPECT_TRUE(copy_enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Invite, InviteRefusalTest,
    ::testing::ValuesIn(std::vector<RefusalCase>{
        {"from_the_overlay", "overlay", R"({"link":null})", R"("MAIN_ONLY")"},
        {"invalid_link", "main", R"({"link":"https://play.example/join/short"})", R"("INVALID_INVITE")"},
        {"number", "main", R"({"link":7})",
         R"("invalid args `link` for command `invite_publish`: invalid type: integer `7`, expected a string")"},
    }),
    [](const auto& row) { return row.param.description; });

TEST_F(InvitePublishTest, AFailedItemChangeStoresNothing) {
    // Only the enable is made to fail, and nothing is stored, so a link is not kept while its copy
    // item failed to enable.
    m_log.fail("enabled invite-copy true");

    const auto answer = call("main", "invite_publish", link_argument);

    EXPECT_EQ(answer.json, R"("INVITE_STATE_FAILED")");
    EXPECT_FALSE(stored().has_value());
}

TEST_F(InvitePublishTest, APoisonedLinkLockFails) {
    // Publishing and withdrawing both go through the link lock, so both answer INVITE_STATE_FAILED
    // once it is poisoned.
    poison(control().invite_link);

    EXPECT_EQ(call("main", "invite_publish", link_argument).json, R"("INVITE_STATE_FAILED")");
    EXPECT_EQ(call("main", "invite_publish", "{}").json, R"("INVITE_STATE_FAILED")");
}

} // namespace
} // namespace pebblewick
