#include "gtk_test_support.hpp"

#include <gtest/gtest.h>

namespace pebblewick::gtk {
namespace {

using testing_support::test_page_policy;
using testing_support::TestHost;
using namespace std::chrono_literals;

// A first page with nothing to paint until the host sends it "paint"; the page that waits for
// it reports as soon as its script runs.
const std::map<std::string, std::string> pages{
    {"/first.html", R"(<!doctype html><html><head>
<script type="module" src="/first.js"></script></head><body></body></html>)"},
    {"/first.js", R"(
await window.__PEBBLEWICK_HOST__.listen("paint", () => {
  document.body.textContent = "Pebblewick";
});
)"},
    {"/later.html", R"(<!doctype html><html><head>
<script type="module" src="/later.js"></script></head><body></body></html>)"},
    {"/later.js", R"(await window.__PEBBLEWICK_HOST__.invoke("loaded");)"},
};

// Long enough that only a paint, or the first view's going, can open the gate in these tests.
constexpr auto never = 120s;

bool later_page_loaded(TestHost& host, std::chrono::milliseconds within) {
    return host.wait_for("overlay", "loaded", within).has_value();
}

TEST(FirstPaintGate, LaterPagesLoadOnlyOnceTheFirstPageHasPainted) {
    TestHost host{pages, test_page_policy, std::nullopt, never};
    host.open("main", "first.html");
    host.open("overlay", "later.html", false);
    ASSERT_TRUE(host.wait_for("main", "plugin:event|listen").has_value());

    EXPECT_FALSE(later_page_loaded(host, 1500ms)) << "the later page loaded before the first one painted";
    ASSERT_TRUE(host.app().emit("main", "paint", "null").ok());
    EXPECT_TRUE(later_page_loaded(host, testing_support::page_deadline));
}

TEST(FirstPaintGate, LaterPagesLoadWhenTheFirstPageNeverPaintsWithinTheLimit) {
    TestHost host{pages, test_page_policy, std::nullopt, 1s};
    host.open("main", "first.html");
    host.open("overlay", "later.html", false);
    EXPECT_TRUE(later_page_loaded(host, testing_support::page_deadline));
}

TEST(FirstPaintGate, LaterPagesLoadWhenTheFirstPageGoesBeforeItPainted) {
    TestHost host{pages, test_page_policy, std::nullopt, never};
    auto first = host.open("main", "first.html");
    host.open("overlay", "later.html", false);
    ASSERT_TRUE(host.wait_for("main", "plugin:event|listen").has_value());
    ASSERT_TRUE(first->destroy().ok());
    EXPECT_TRUE(later_page_loaded(host, testing_support::page_deadline));
}

struct PutAway {
    const char* how;
    void (*put_away)(GtkHostWindow& window);
};

void PrintTo(const PutAway& put_away, std::ostream* out) {
    *out << put_away.how;
}

class FirstPaintGateWhenTheFirstWindowIsPutAway : public testing::TestWithParam<PutAway> {};

// A window the user minimizes or closes before its page painted paints nothing until it is shown
// again; the overlay's page must not wait the whole limit for it.
TEST_P(FirstPaintGateWhenTheFirstWindowIsPutAway, LaterPagesLoadAtOnce) {
    TestHost host{pages, test_page_policy, std::nullopt, never};
    auto first = host.open("main", "first.html");
    host.open("overlay", "later.html", false);
    ASSERT_TRUE(host.wait_for("main", "plugin:event|listen").has_value());
    GetParam().put_away(*first);
    EXPECT_TRUE(later_page_loaded(host, testing_support::page_deadline))
        << "the later page still waited after the first window was " << GetParam().how;
}

INSTANTIATE_TEST_SUITE_P(
    HiddenOrMinimized, FirstPaintGateWhenTheFirstWindowIsPutAway,
    testing::Values(PutAway{"hidden", [](GtkHostWindow& window) { ASSERT_TRUE(window.hide().ok()); }},
                    PutAway{"minimized",
                            [](GtkHostWindow& window) { gtk_window_iconify(window.gtk_window()); }}),
    [](const testing::TestParamInfo<PutAway>& case_info) { return std::string(case_info.param.how); });

TEST(FirstPaintGate, WithoutAWaitEveryPageLoadsAtOnce) {
    TestHost host{pages};
    host.open("main", "first.html");
    host.open("overlay", "later.html", false);
    EXPECT_TRUE(later_page_loaded(host, testing_support::page_deadline));
}

} // namespace
} // namespace pebblewick::gtk
