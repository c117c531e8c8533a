#include "gtk_test_support.hpp"
#include "platform/gtk/desktop_process.hpp"
#include "support/trace.hpp"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace pebblewick::gtk {
namespace {

using testing_support::TestHost;

const char* const mark_page = R"(<!doctype html><html><head>
<script type="module" src="/mark.js"></script></head><body></body></html>)";

const char* const mark_script = R"(
const root = document.documentElement;
const trace = root.getAttribute("data-trace");
await window.__PEBBLEWICK_HOST__.invoke("mark", {
  compositing: root.getAttribute("data-compositing"),
  trace: trace === null ? null : Number(trace),
});
)";

TestHost marked_pages_host() {
    return TestHost{{{"/mark.html", mark_page}, {"/mark.js", mark_script}}};
}

// Pages keep still what would recomposite the whole window on every frame only where WebKit
// composites in software, which is where the machine has no GPU render node.
TEST(DocumentMarks, SoftwareCompositingExactlyWhereThereIsNoGpuRenderNode) {
    auto host = marked_pages_host();
    host.open("overlay", "mark.html");
    host.open("main", "mark.html");
    for (const char* label : {"overlay", "main"}) {
        const auto mark = host.wait_for(label, "mark");
        ASSERT_TRUE(mark.has_value()) << label;
        EXPECT_EQ(mark->args["compositing"],
                  gpu_render_node_present() ? nlohmann::json(nullptr) : nlohmann::json("software"))
            << label;
    }
}

// Ends the process with 0 when a traced program's page finds the wall clock's lead on the steady
// clock in its document, as the host took it: the page tells its marks' times with it.
[[noreturn]] void read_the_mark_of_a_traced_page() {
    ::setenv("PEBBLEWICK_TRACE", "1", 1);
    auto host = marked_pages_host();
    host.open("overlay", "mark.html");
    const auto mark = host.wait_for("overlay", "mark");
    const bool same = mark.has_value() && mark->args["trace"].is_number() &&
                      std::abs(mark->args["trace"].get<double>() - trace_wall_clock_lead_ms()) < 1e-3;
    std::_Exit(same ? 0 : 1);
}

// Runs in a process of its own: a process reads the trace setting once.
TEST(DocumentMarks, TraceTellsThePageTheWallClocksLead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(read_the_mark_of_a_traced_page(), ::testing::ExitedWithCode(0), "");
}

TEST(DocumentMarks, NoTraceWhenNotTracing) {
    if (tracing()) {
        GTEST_SKIP() << "the tests run with PEBBLEWICK_TRACE=1";
    }
    auto host = marked_pages_host();
    host.open("overlay", "mark.html");
    const auto mark = host.wait_for("overlay", "mark");
    ASSERT_TRUE(mark.has_value());
    EXPECT_TRUE(mark->args["trace"].is_null());
}

} // namespace
} // namespace pebblewick::gtk
