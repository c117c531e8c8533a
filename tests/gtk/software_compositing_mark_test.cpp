#include "gtk_test_support.hpp"
#include "platform/gtk/desktop_process.hpp"

#include <gtest/gtest.h>

namespace pebblewick::gtk {
namespace {

using testing_support::TestHost;

const char* const mark_page = R"(<!doctype html><html><head>
<script type="module" src="/mark.js"></script></head><body></body></html>)";

const char* const mark_script = R"(
await window.__PEBBLEWICK_HOST__.invoke("mark", {
  compositing: document.documentElement.getAttribute("data-compositing"),
});
)";

// Pages keep still what would recomposite the whole window on every frame only where WebKit
// composites in software, which is where the machine has no GPU render node.
TEST(SoftwareCompositingMark, MarksEveryPageExactlyWhereThereIsNoGpuRenderNode) {
    TestHost host{{{"/mark.html", mark_page}, {"/mark.js", mark_script}}};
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

} // namespace
} // namespace pebblewick::gtk
