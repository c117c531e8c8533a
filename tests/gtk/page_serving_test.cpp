/*
 * Loads pages through TestHost, which serves the given files along with a content-security-policy
 * header, and checks what the page is allowed to do. The page's module script tries an inline
 * script, eval, a data: image, fetches of a missing path and another host, window.open and
 * navigation off the origin. It sends what happened back through host.invoke. Two tests compare
 * the strict test_policy with a permissive one to show that the served header decides these
 * outcomes. A third checks that the window stays on its page URL.
 */
#include "gtk_test_support.hpp"
#include "platform/gtk/page_origin.hpp"

#include <gtest/gtest.h>

namespace pebblewick::gtk {
namespace {

using testing_support::TestHost;

const char* const policy_page = R"(<!doctype html>
<html><head>
<script>window.inlineRan = true;</script>
<script type="module" src="/policy.js"></script>
</head><body>
<img id="pixel" src="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=">
</body></html>)";

// The module script runs only if script-src allows /policy.js. The "report" invoke carries the
// results. The navigation afterwards, followed by "stayed" 300 ms later, shows whether the page
// was allowed to leave.
const char* const policy_script = R"(
const host = window.__PEBBLEWICK_HOST__;
const pixel = document.getElementById("pixel");
const imageLoaded = pixel.complete
  ? pixel.naturalWidth > 0
  : await new Promise((done) => { pixel.onload = () => done(true); pixel.onerror = () => done(false); });
const page = await fetch("/policy.html");
const missing = await fetch("/assets/missing.js");
const otherHost = await fetch("pebblewick-app://elsewhere/policy.html").then((r) => r.status, () => "refused");
let evalRan = false;
try { evalRan = eval("true"); } catch { evalRan = false; }
await host.invoke("report", {
  moduleRan: true,
  inlineRan: window.inlineRan === true,
  evalRan,
  imageLoaded,
  missingStatus: missing.status,
  otherHost: String(otherHost),
  opened: window.open("https://example.com/") !== null,
});
location.href = "https://example.com/";
setTimeout(() => host.invoke("stayed", { href: location.href }), 300);
)";

// img-src lists data:, so the data: image loads. script-src has no 'unsafe-inline' or
// 'unsafe-eval', so the inline script and eval are blocked.
const std::string test_policy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'";

class PageServing : public testing::Test {
  protected:
    TestHost host{{{"/policy.html", policy_page}, {"/policy.js", policy_script}}, test_policy};
};

TEST_F(PageServing, PagesRunUnderThePolicyHeader) {
    host.open("main", "policy.html");
    const auto report = host.wait_for("main", "report");
    ASSERT_TRUE(report.has_value());
    const auto& args = report->args;
    EXPECT_EQ(args["moduleRan"], true);
    // The inline script was blocked, so window.inlineRan was never set.
    EXPECT_EQ(args["inlineRan"], false);
    EXPECT_EQ(args["evalRan"], false);
    EXPECT_EQ(args["imageLoaded"], true);
    // A path with no served file comes back as 404 instead of failing the fetch.
    EXPECT_EQ(args["missingStatus"], 404);
    // The other host is either refused or answers with something other than 200.
    EXPECT_NE(args["otherHost"], "200");
    EXPECT_EQ(args["opened"], false);
}

// The same page under a policy that allows inline script: the header, not WebKit's defaults,
// is what kept the inline script and eval from running above.
TEST(PagePolicy, ComesFromTheServedHeader) {
    // This policy has no img-src, so images fall back to default-src 'self'. That blocks the data:
    // image, which is why imageLoaded is false here while it is true under test_policy.
    TestHost permissive{{{"/policy.html", policy_page}, {"/policy.js", policy_script}},
                        "default-src 'self'; script-src 'self' 'unsafe-inline' 'unsafe-eval'"};
    permissive.open("main", "policy.html");
    const auto report = permissive.wait_for("main", "report");
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->args["inlineRan"], true);
    EXPECT_EQ(report->args["evalRan"], true);
    EXPECT_EQ(report->args["imageLoaded"], false);
}

TEST_F(PageServing, NavigationOffTheOriginIsRefused) {
    auto window = host.open("main", "policy.html");
    const auto stayed = host.wait_for("main", "stayed");
    ASSERT_TRUE(stayed.has_value());
    // Both the page's own location and the view's URI still point at policy.html after the
    // attempted navigation to an outside URL.
    EXPECT_EQ(stayed->args["href"], page_url("policy.html"));
    EXPECT_EQ(std::string(webkit_web_view_get_uri(window->view())), page_url("policy.html"));
}

} // namespace
} // namespace pebblewick::gtk
