/*
 * Tests on_second_instance, which handles a second start of the program. It stores and announces a
 * deep link only when the argument list holds exactly one argument after the program path and that
 * argument uses the program's scheme. It then unminimizes, shows and focuses the main window. The
 * fixture creates the main window and clears the log, so each test sees only the handler's
 * entries. Tables cover the shapes of the argument list and a failure at each window step; other
 * tests cover replacing the stored link, a missing main window and a failed announcement.
 */
#include "app/second_instance.hpp"
#include "platform/fake/fake_application.hpp"
#include "platform/fake/fake_log.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pebblewick {
namespace {

using Entries = std::vector<std::string>;

// An invite link in the program's scheme, shared by several cases. Its path is treated as opaque
// text.
const std::string invite = "pebblewick://join/AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_AbCdE";

class SecondInstanceTest : public testing::Test {
  protected:
    SecondInstanceTest() {
        // Clearing the log after creating the window leaves only entries that the handler writes.
        main_window = app.create_window(entry("main")).value();
        log.clear();
    }

    // Only the label is set; every other field of the entry keeps its default.
    static platform::WindowEntry entry(std::string label) {
        platform::WindowEntry window;
        window.label = std::move(label);
        return window;
    }

    fake::FakeLog log;
    fake::FakeApplication app{log};
    std::shared_ptr<platform::Window> main_window;
};

// An empty expected_links means nothing may be announced or stored.
struct ArgsCase {
    std::string description;
    std::vector<std::string> args;
    std::vector<std::string> expected_links;
};

std::vector<ArgsCase> args_cases() {
    return {
        {"no_arguments", {"/usr/bin/pebblewick"}, {}},
        {"invite_link", {"/usr/bin/pebblewick", invite}, {invite}},
        {"invite_link_and_one_more", {"/usr/bin/pebblewick", invite, "--verbose"}, {}},
        {"https_address", {"/usr/bin/pebblewick", "https://example.com/join/x"}, {}},
        {"text_that_is_no_url", {"/usr/bin/pebblewick", "join me"}, {}},
        {"word_without_scheme", {"/usr/bin/pebblewick", "pebblewick"}, {}},
        {"scheme_in_capitals", {"/usr/bin/pebblewick", "PEBBLEWICK://join/abc"}, {"pebblewick://join/abc"}},
        {"empty_argument_list", {}, {}},
    };
}

class SecondStartArguments : public SecondInstanceTest, public testing::WithParamInterface<ArgsCase> {};

TEST_P(SecondStartArguments, AnnouncesOnlyASingleLinkOfTheSchemeThenBringsMainForward) {
    const auto& test_case = GetParam();
    on_second_instance(app, test_case.args, "/home/user");

    Entries expected;
    // The announcement comes before the window calls and carries the link as a one-element JSON
    // array.
    if (!test_case.expected_links.empty()) {
        expected.push_back("emit * deep-link://new-url [\"" + test_case.expected_links.front() + "\"]");
    }
    // The window steps run in this order whether or not a link came.
    expected.insert(expected.end(), {"window main unminimize", "window main show", "window main focus"});
    EXPECT_EQ(log.entries(), expected);
    EXPECT_EQ(app.deep_links().current(), test_case.expected_links);
}

INSTANTIATE_TEST_SUITE_P(Table, SecondStartArguments, testing::ValuesIn(args_cases()),
                         [](const auto& row) { return row.param.description; });

// Only the latest link is kept, not a list of every link received.
TEST_F(SecondInstanceTest, ANewLinkReplacesTheCurrentOne) {
    on_second_instance(app, {"pebblewick", "pebblewick://join/first"}, "/");
    on_second_instance(app, {"pebblewick", "pebblewick://join/second"}, "/");
    EXPECT_EQ(app.deep_links().current(), Entries{"pebblewick://join/second"});
}

// A second start with no link leaves the stored link unchanged.
TEST_F(SecondInstanceTest, AnUnrelatedSecondStartKeepsTheCurrentLink) {
    on_second_instance(app, {"pebblewick", "pebblewick://join/first"}, "/");
    on_second_instance(app, {"pebblewick"}, "/");
    EXPECT_EQ(app.deep_links().current(), Entries{"pebblewick://join/first"});
}

// The window is both hidden and minimized, so the handler must undo both states.
TEST_F(SecondInstanceTest, BringsBackAHiddenMinimizedMainWindow) {
    auto window = app.fake_window("main");
    ASSERT_TRUE(window->hide().ok());
    window->minimize();
    on_second_instance(app, {"pebblewick"}, "/");
    EXPECT_TRUE(window->visible());
    EXPECT_FALSE(window->minimized());
}

// With no main window, the log holds only the announcement: no window entries and no error line.
TEST_F(SecondInstanceTest, WithoutAMainWindowTheLinkIsStillRecordedAndSent) {
    ASSERT_TRUE(main_window->destroy().ok());
    log.clear();
    on_second_instance(app, {"pebblewick", invite}, "/");
    EXPECT_EQ(log.entries(), Entries{"emit * deep-link://new-url [\"" + invite + "\"]"});
    EXPECT_EQ(app.deep_links().current(), Entries{invite});
}

// A failed announcement writes one stderr line, yet the link is still stored and the window steps
// still run.
TEST_F(SecondInstanceTest, AFailedAnnouncementStillRecordsTheLinkAndShowsMain) {
    const std::string announcement = "emit * deep-link://new-url [\"" + invite + "\"]";
    log.fail(announcement);
    on_second_instance(app, {"pebblewick", invite}, "/");
    EXPECT_EQ(log.entries(), (Entries{"stderr Could not announce deep link: " + announcement + " failed",
                                      "window main unminimize", "window main show", "window main focus"}));
    EXPECT_EQ(app.deep_links().current(), Entries{invite});
}

struct ShowFailureCase {
    std::string description;
    std::string failing;
    Entries expected;
};

// Each case fails one window step. The chain stops there, later steps are not logged, and a single
// stderr line names the window and the step.
std::vector<ShowFailureCase> show_failure_cases() {
    return {
        {"unminimize",
         "window main unminimize",
         {"stderr Could not show Pebblewick: main unminimize failed"}},
        {"show",
         "window main show",
         {"window main unminimize", "stderr Could not show Pebblewick: main show failed"}},
        {"focus",
         "window main focus",
         {"window main unminimize", "window main show",
          "stderr Could not show Pebblewick: main focus failed"}},
    };
}

class ShowChainFailure : public SecondInstanceTest, public testing::WithParamInterface<ShowFailureCase> {};

TEST_P(ShowChainFailure, StopsAtTheFirstFailureWithExactlyOneLine) {
    // The failing step's own entry is not logged; only the error line appears in its place.
    log.fail(GetParam().failing);
    on_second_instance(app, {"pebblewick"}, "/");
    EXPECT_EQ(log.entries(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ShowChainFailure, testing::ValuesIn(show_failure_cases()),
                         [](const auto& row) { return row.param.description; });

} // namespace
} // namespace pebblewick
