/*
 * Checks that localStorage is shared by the pages of one origin and kept across a restart of the
 * host. The one script reports "ready" with the stored value, stores the payload of a "write"
 * event, and reports every storage event as "changed". The first test writes through main and
 * expects the overlay to hear of it and then read it after being reopened. The second test writes
 * through one host, destroys it, and reads the value through a second host given the same data
 * folder.
 */
#include "gtk_test_support.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace pebblewick::gtk {
namespace {

using testing_support::TestHost;

const char* const storage_page = R"(<!doctype html><html><head>
<script type="module" src="/storage.js"></script></head><body></body></html>)";

// A storage event fires only in the origin's other pages, never in the one that wrote, so
// "changed" comes from the overlay alone.
const char* const storage_script = R"(
const host = window.__PEBBLEWICK_HOST__;
window.addEventListener("storage", (event) => host.invoke("changed", { key: event.key, value: event.newValue }));
await host.listen("write", (value) => { localStorage.setItem("pebblewick.character", value); });
await host.invoke("ready", { value: localStorage.getItem("pebblewick.character") });
)";

TEST(WebStorage, IsSharedByThePagesOfTheOriginWithStorageEvents) {
    TestHost host{
        {{"/index.html", storage_page}, {"/overlay.html", storage_page}, {"/storage.js", storage_script}}};
    host.open("main", "index.html");
    host.open("overlay", "overlay.html", false);
    ASSERT_TRUE(host.wait_for("main", "ready").has_value());
    ASSERT_TRUE(host.wait_for("overlay", "ready").has_value());

    // The payload is JSON text, so the page stores the string mint.
    EXPECT_TRUE(host.app().emit("main", "write", R"("mint")").ok());
    const auto changed = host.wait_for("overlay", "changed");
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->args, (nlohmann::json{{"key", "pebblewick.character"}, {"value", "mint"}}));

    // Destroying and reopening the overlay makes its script report the stored value again as
    // "ready".
    ASSERT_TRUE(host.app().host_window("overlay")->destroy().ok());
    host.open("overlay", "overlay.html", false);
    const auto reopened = host.wait_for("overlay", "ready");
    ASSERT_TRUE(reopened.has_value());
    EXPECT_EQ(reopened->args["value"], "mint");
}

TEST(WebStorage, SurvivesARestartOfTheHost) {
    const std::map<std::string, std::string> pages{{"/index.html", storage_page},
                                                   {"/storage.js", storage_script}};
    // g_mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed and afterwards
    // holds the created folder's path.
    std::string folder = (std::filesystem::temp_directory_path() / "pebblewick-restart-XXXXXX").string();
    ASSERT_NE(g_mkdtemp(folder.data()), nullptr);
    {
        TestHost first{pages, "default-src 'self'", folder};
        first.open("main", "index.html");
        ASSERT_TRUE(first.wait_for("main", "ready").has_value());
        EXPECT_TRUE(first.app().emit("main", "write", R"("coral")").ok());
        EXPECT_TRUE(first.app().emit("main", "ping", "null").ok());
        // A fixed 200 ms pump, its condition never true, before the first host is destroyed.
        testing_support::pump_until([] { return false; }, std::chrono::milliseconds(200));
    }
    {
        // Same pages, policy and folder as the first host.
        TestHost second{pages, "default-src 'self'", folder};
        second.open("main", "index.html");
        const auto ready = second.wait_for("main", "ready");
        ASSERT_TRUE(ready.has_value());
        EXPECT_EQ(ready->args["value"], "coral");
    }
    // Runs after both hosts are gone, at the end of their scopes.
    testing_support::remove_test_folder(folder);
}

} // namespace
} // namespace pebblewick::gtk
