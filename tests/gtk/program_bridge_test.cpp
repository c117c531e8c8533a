/*
 * Runs the program's command bridge in front of two real web views, main and overlay, which each
 * load a probe page whose script reports only through the one command its window is granted. The
 * fixture puts the event bridge's commands and the two report commands into one registry. It
 * records every report with the caller's label. The host sends page calls through program_bridge
 * into that registry and the default access table. The test checks the refusal the main page gets
 * for the overlay's command, and that targeted and broadcast events reach only pages still
 * listening.
 */
#include "bridge/access_table.hpp"
#include "bridge/event_bridge.hpp"
#include "gtk_test_support.hpp"
#include "program_bridge_support.hpp"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace pebblewick {
namespace {

using gtk::testing_support::program_bridge;
using gtk::testing_support::pump_until;
using gtk::testing_support::TestHost;
using nlohmann::json;

// The page does nothing but load the module script, which the host serves from its file map under
// /probe.js.
const char* const probe_page = R"(<!doctype html><html><head>
<script type="module" src="/probe.js"></script></head><body></body></html>)";

// Each page reports through the one command the access table grants its window: main through
// "credential_write", the overlay through "local_overlay_status". The main page also calls a
// command granted to the overlay alone, and stops listening once it had probe 2.
const char* const probe_script = R"(
const host = window.__PEBBLEWICK_HOST__;
const main = new URLSearchParams(location.search).get("as") === "main";
const report = (args) => host.invoke(main ? "credential_write" : "local_overlay_status", args);
let refusal = null;
if (main) {
  refusal = await host.invoke("local_overlay_status", { ready: true }).then(() => null, (reason) => reason);
}
const unlisten = await host.listen("probe", async (payload) => {
  if (main && payload === 2) await unlisten();
  await report({ probe: payload });
});
await report({ ready: true, refusal });
)";

// The program's own command bridge (access table, dispatcher, event bridge) in front of real
// web views, with two test commands in the places of real ones.
class ProgramBridge : public ::testing::Test {
  protected:
    ProgramBridge() {
        // Puts the event bridge's commands into the same registry the program bridge dispatches
        // from, so the scripts' host.listen calls have commands to reach.
        EXPECT_TRUE(m_events.add_commands(m_commands).ok());
        for (const auto& [name, window] : {std::pair{"credential_write", WindowLabel::main},
                                           std::pair{"local_overlay_status", WindowLabel::overlay}}) {
            EXPECT_TRUE(m_commands
                            .add_whole_arguments({name, window, Runs::main_thread},
                                                 [this](const Caller& caller, json args) -> CommandResult {
                                                     // Each report is kept with the caller's label so
                                                     // reports_of can split them by window; the null
                                                     // result resolves the page's invoke.
                                                     m_reports.push_back({caller.label, std::move(args)});
                                                     return json(nullptr);
                                                 })
                            .ok());
        }
    }

    // The label is passed in the query string, and the script acts as the main page only for
    // "main"; any other label behaves as the overlay.
    void open(const std::string& label) { m_host.open(label, "probe.html?as=" + label); }
    [[nodiscard]] std::vector<json> reports_of(const std::string& label) const {
        std::vector<json> found;
        for (const auto& [from, args] : m_reports) {
            if (from == label) {
                found.push_back(args);
            }
        }
        return found;
    }
    // Pumps the loop until at least count reports came from label, and returns false if pump_until
    // gives up first.
    bool reported(const std::string& label, std::size_t count) {
        return pump_until([&] { return reports_of(label).size() >= count; });
    }
    void settle() {
        // A condition that never holds turns this into a fixed 300 ms pump, which gives any
        // unwanted late report time to arrive before counts are checked.
        pump_until([] { return false; }, std::chrono::milliseconds(300));
    }

    AccessTable m_access = default_access_table();
    CommandRegistry m_commands;
    TaskPool m_pool{"task runtime", 2};
    std::vector<std::pair<std::string, json>> m_reports;
    // Declared after the access table, registry and pool, so those are built before the host and
    // destroyed after it, as program_bridge requires.
    TestHost m_host{{{"/probe.html", probe_page}, {"/probe.js", probe_script}},
                    program_bridge(m_access, m_commands, m_pool)};
    EventBridge m_events{m_host.app().events()};
};

TEST_F(ProgramBridge, RefusesByTheAccessTableAndDeliversEventsOnlyToTheirListeners) {
    open("main");
    open("overlay");
    ASSERT_TRUE(reported("main", 1) && reported("overlay", 1));
    // Only the main page calls local_overlay_status, so only its ready report carries a refusal,
    // the rejection reason the script caught.
    EXPECT_EQ(reports_of("main")[0],
              (json{{"ready", true}, {"refusal", "Command local_overlay_status not allowed by ACL"}}));

    // The payload is JSON text, so "1" arrives in the page as the number 1.
    ASSERT_TRUE(m_events.emit("overlay", "probe", "1").ok());
    ASSERT_TRUE(reported("overlay", 2));
    settle();
    // The event was aimed at the overlay, so main must still have only its ready report.
    EXPECT_EQ(reports_of("main").size(), 1U) << "an event for the overlay reached the main page";

    // A nullopt target broadcasts; main unlistens on payload 2 but still reports it, giving main 2
    // reports and the overlay 3.
    ASSERT_TRUE(m_events.emit(std::nullopt, "probe", "2").ok());
    ASSERT_TRUE(reported("main", 2) && reported("overlay", 3));
    ASSERT_TRUE(m_events.emit(std::nullopt, "probe", "3").ok());
    ASSERT_TRUE(reported("overlay", 4));
    settle();

    // Main's reports must be exactly its ready report and probe 2, nothing from probe 3.
    EXPECT_EQ(reports_of("main"), (std::vector<json>{reports_of("main")[0], json{{"probe", 2}}}))
        << "the main page stopped listening once it had probe 2";
    EXPECT_EQ(reports_of("overlay").back(), (json{{"probe", 3}}));
}

} // namespace
} // namespace pebblewick
