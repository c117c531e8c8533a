/*
 * Drives the page-side host bridge through a real view. A module script served by TestHost invokes
 * commands and listens for events, then reports everything it saw in one "ready" command whose
 * args the tests inspect. The first test checks the answers to ordinary, argument-less, failing,
 * oversized, raw, lone-surrogate and NUL-bearing messages, and that the global host object cannot
 * be replaced. The second checks events sent to one label and to every window, the order they
 * arrive in, and that an event whose listener was removed is not delivered.
 */
#include "gtk_test_support.hpp"

#include <gtest/gtest.h>

namespace pebblewick::gtk {
namespace {

using testing_support::TestHost;

const char* const bridge_page = R"(<!doctype html><html><head>
<script type="module" src="/bridge.js"></script></head><body></body></html>)";

// Top-level await needs the script to load as a module. outcome turns each settled promise into a
// resolved or rejected object, so both kinds of answer can travel back inside the ready args.
const char* const bridge_script = R"(
const host = window.__PEBBLEWICK_HOST__;
const outcome = (promise) => promise.then((value) => ({ resolved: value }), (reason) => ({ rejected: reason }));
const echoed = await outcome(host.invoke("echo", { label: "main", n: 1 }));
const noArgs = await outcome(host.invoke("echo"));
const failed = await outcome(host.invoke("fail", {}));
const oversized = await outcome(host.invoke("echo", { text: "a".repeat(1024 * 1024) }));
const hugeRaw = JSON.parse(await window.webkit.messageHandlers.pebblewick.postMessage("x".repeat(64 * 1024 * 1024)));
const loneSurrogate = await outcome(host.invoke("echo", { text: "\ud800" }));
const nulCut = JSON.parse(await window.webkit.messageHandlers.pebblewick.postMessage('{"command":"echo"}\u0000 not JSON'));
let replaced = true;
try { window.__PEBBLEWICK_HOST__ = null; } catch { replaced = false; }
await host.listen("ping", (payload) => host.invoke("pinged", { payload }));
const unlisten = await host.listen("gone", (payload) => host.invoke("gone-delivered", { payload }));
await unlisten();
await host.invoke("ready", { echoed, noArgs, failed, oversized, hugeRaw, loneSurrogate, nulCut, replaced: replaced && window.__PEBBLEWICK_HOST__ === null });
)";

// Each test gets a fresh host serving the page and its script.
class Bridge : public testing::Test {
  protected:
    TestHost host{{{"/bridge.html", bridge_page}, {"/bridge.js", bridge_script}}};
};

TEST_F(Bridge, CommandsCarryTheSendingViewsLabelAndAnswerOnce) {
    // The view is opened as "overlay" while the args say "main": the echoed label must come from
    // the sending view, not from the payload.
    host.open("overlay", "bridge.html");
    const auto ready = host.wait_for("overlay", "ready");
    ASSERT_TRUE(ready.has_value());
    const auto& args = ready->args;
    EXPECT_EQ(args["echoed"]["resolved"]["label"], "overlay");
    EXPECT_EQ(args["echoed"]["resolved"]["args"], (nlohmann::json{{"label", "main"}, {"n", 1}}));
    EXPECT_EQ(args["noArgs"]["resolved"]["args"], nlohmann::json::object());
    EXPECT_EQ(args["failed"], (nlohmann::json{{"rejected", "MAIN_ONLY"}}));
    EXPECT_EQ(args["oversized"], (nlohmann::json{{"rejected", "Command message too large"}}));
    // hugeRaw and nulCut post straight to the message handler and skip host.invoke, so their
    // answer is raw JSON text carrying an "err" field rather than a rejected promise.
    EXPECT_EQ(args["hugeRaw"], (nlohmann::json{{"err", "Command message too large"}}));
    EXPECT_EQ(args["loneSurrogate"],
              (nlohmann::json{
                  {"rejected", "invalid args `args` for command `echo`: payload holds a lone surrogate"}}));
    EXPECT_EQ(args["nulCut"],
              (nlohmann::json{{"err", "invalid args `args` for command `echo`: payload is not valid JSON"}}));
    // False means the assignment either threw or left the global as it was.
    EXPECT_EQ(args["replaced"], false);
}

TEST_F(Bridge, EventsReachTheirLabelOrEveryWindowInOrder) {
    host.open("main", "bridge.html");
    host.open("chat", "bridge.html");
    ASSERT_TRUE(host.wait_for("main", "ready").has_value());
    ASSERT_TRUE(host.wait_for("chat", "ready").has_value());

    EXPECT_TRUE(host.app().emit("chat", "ping", R"({"n":1})").ok());
    // With no label, the event goes to every window.
    EXPECT_TRUE(host.app().emit(std::nullopt, "ping", "[2]").ok());
    // An empty payload reaches the listener as null.
    EXPECT_TRUE(host.app().emit(std::nullopt, "ping", "").ok());
    EXPECT_TRUE(host.app().emit(std::nullopt, "gone", "true").ok());
    // Sending to a label with no window still succeeds.
    EXPECT_TRUE(host.app().emit("tray", "ping", "4").ok());

    // Each window's pings are awaited in the order they were sent, so any reordering shows up as a
    // wrong payload.
    const auto chat_first = host.wait_for("chat", "pinged");
    const auto main_first = host.wait_for("main", "pinged");
    const auto chat_second = host.wait_for("chat", "pinged");
    const auto main_second = host.wait_for("main", "pinged");
    const auto chat_third = host.wait_for("chat", "pinged");
    ASSERT_TRUE(chat_first && main_first && chat_second && main_second && chat_third);
    EXPECT_EQ(chat_first->args["payload"], (nlohmann::json{{"n", 1}}));
    EXPECT_EQ(main_first->args["payload"], nlohmann::json::array({2}));
    EXPECT_EQ(chat_second->args["payload"], nlohmann::json::array({2}));
    EXPECT_EQ(main_second->args["payload"], nullptr);
    EXPECT_EQ(chat_third->args["payload"], nullptr);
    // "gone" was unlistened before ready was sent, so nothing may arrive within 300 ms.
    EXPECT_FALSE(host.wait_for("main", "gone-delivered", std::chrono::milliseconds(300)).has_value());
}

} // namespace
} // namespace pebblewick::gtk
