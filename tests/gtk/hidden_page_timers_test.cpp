#include "gtk_test_support.hpp"

#include <gtest/gtest.h>

namespace pebblewick::gtk {
namespace {

using testing_support::TestHost;

const char* const timer_page = R"(<!doctype html><html><head>
<script type="module" src="/timers.js"></script></head><body></body></html>)";

// A second after the page was hidden, when WebKit's slowing would be in full force, counts the
// beats of a 50 ms timer over two seconds.
const char* const timer_script = R"(
const host = window.__PEBBLEWICK_HOST__;
const settleMs = 1000;
const countMs = 2000;
document.addEventListener("visibilitychange", () => {
  if (!document.hidden) return;
  setTimeout(() => {
    let beats = 0;
    const beat = setInterval(() => { beats += 1; }, 50);
    setTimeout(() => {
      clearInterval(beat);
      void host.invoke("beats", { beats, hidden: document.hidden });
    }, countMs);
  }, settleMs);
});
await host.invoke("ready", {});
)";

// The main page runs the online room's 50 ms send loop while its window is put away during play.
// WebKit slows the timers of a hidden page to about one beat a second, which held a pressed
// key's movement back for that long or lost a short press altogether.
TEST(HiddenPageTimers, KeepTheirPaceWhileTheWindowIsHidden) {
    TestHost host{{{"/timers.html", timer_page}, {"/timers.js", timer_script}}};
    auto window = host.open("main", "timers.html");
    ASSERT_TRUE(host.wait_for("main", "ready").has_value());
    ASSERT_TRUE(window->hide().ok());
    const auto beats = host.wait_for("main", "beats");
    ASSERT_TRUE(beats.has_value());
    EXPECT_TRUE(beats->args["hidden"].get<bool>());
    // 40 beats at 50 ms; slowed, a page gets two or three.
    EXPECT_GE(beats->args["beats"].get<int>(), 20);
}

} // namespace
} // namespace pebblewick::gtk
