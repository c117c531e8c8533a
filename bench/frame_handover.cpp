// WebKitGTK's own share of the road from a key to the overlay's frame: a bare page in the
// program's overlay window (full screen, transparent, composited as the program composites it)
// draws a WebGL canvas of a character's size in an animation frame, as the overlay's renderer
// does while playing, and the time from that drawing to the window's damage is what WebKit takes
// to hand a frame to the host's view and the view to X. Run on a display:
//   scripts/with-display.sh build/bench/frame_handover [rounds] [pause_ms]
// Prints the median, 90th percentile and maximum of drawing to damage, and of event to damage
// (the host's event, the page's wait for its next frame and the hand-over).

#include "app/app_config.hpp"
#include "gtk/gtk_test_support.hpp"
#include "platform/gtk/desktop_process.hpp"
#include "support/damage_watch.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gdk/gdkx.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace pebblewick;
using gtk::testing_support::TestHost;
using Clock = bench::DamageWatch::Clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int warm_up_rounds = 10;

const char* const page = R"(<!doctype html><html><head><link rel="stylesheet" href="/page.css"></head><body>)"
                         R"(<canvas id="character" width="192" height="192"></canvas>)"
                         R"(<script type="module" src="/page.js"></script></body></html>)";
const char* const style = "html, body { background: transparent; margin: 0; }\n"
                          "canvas { position: absolute; left: 400px; top: 300px; }";
// Frames run all the time, as the renderer's frame clock does during play; a "draw" event is
// drawn in the next frame, and the page tells the time of that drawing on the wall clock.
const char* const script = R"(
const host = window.__PEBBLEWICK_HOST__;
const gl = document.getElementById("character").getContext("webgl");
let wanted = false;
let shade = 0;
function frame() {
  if (wanted) {
    wanted = false;
    shade = 1 - shade;
    gl.clearColor(shade, 0.5, 0.2, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    void host.invoke("drawn", { at: Date.now() });
  }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
await host.listen("draw", () => { wanted = true; });
await host.invoke("ready");
)";

double steady_minus_wall_ms() {
    timespec steady{};
    timespec wall{};
    clock_gettime(CLOCK_MONOTONIC, &steady);
    clock_gettime(CLOCK_REALTIME, &wall);
    return static_cast<double>(steady.tv_sec - wall.tv_sec) * 1e3 +
           static_cast<double>(steady.tv_nsec - wall.tv_nsec) / 1e6;
}

double steady_ms(Clock::time_point time) {
    return Milliseconds(time.time_since_epoch()).count();
}

// Runs the main loop as the program does, blocking between events (the tests' pumping sleeps a
// millisecond between turns, which would add to what is measured), until `done` or the deadline.
bool run_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    const guint waker = g_timeout_add(
        2, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && Clock::now() < end) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(waker);
    return done();
}

void report(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto at = [&](double share) {
        return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
    };
    std::printf("%s: median %.1f ms, p90 %.1f ms, max %.1f ms over %zu rounds\n", what, at(0.5), at(0.9),
                values.back(), values.size());
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 100;
    const int pause_ms = argc > 2 ? std::max(std::atoi(argv[2]), 20) : 100;
    gtk::prepare_desktop_process();
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "frame_handover needs a display\n");
        return 1;
    }
    if (!gdk_screen_is_composited(gdk_screen_get_default())) {
        std::fprintf(stderr, "frame_handover needs a compositing manager\n");
        return 1;
    }
    TestHost host{{{"/overlay.html", page}, {"/page.css", style}, {"/page.js", script}}};
    const auto config = build_app_config(platform::AssetTable{}, platform::AppIcon{});
    if (!config.ok() || !host.app().create_window(*find_window_entry(config.value(), "overlay")).ok()) {
        std::fprintf(stderr, "the overlay window could not be made\n");
        return 1;
    }
    auto overlay = host.app().host_window("overlay");
    // Over the whole screen, as the program places it: WebKit and X pass on every pixel of it.
    GdkRectangle monitor{};
    gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &monitor);
    gtk_window_move(overlay->gtk_window(), monitor.x, monitor.y);
    gtk_window_resize(overlay->gtk_window(), monitor.width, monitor.height);
    if (!overlay->show().ok() || !host.wait_for("overlay", "ready").has_value()) {
        std::fprintf(stderr, "the page did not start\n");
        return 1;
    }
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(overlay->gtk_window()));
    bench::DamageWatch damage(GDK_WINDOW_XID(native));
    if (!damage.start()) {
        std::fprintf(stderr, "frame_handover needs the X damage extension\n");
        return 1;
    }
    const double steady_minus_wall = steady_minus_wall_ms();
    std::mt19937 random(std::random_device{}());
    // A random part of a frame on top, so drawings meet the display's frames at every phase.
    std::uniform_int_distribution pause(pause_ms, pause_ms + 16);
    std::vector<double> drawn_to_damage;
    std::vector<double> event_to_damage;
    for (int round = 0; round < warm_up_rounds + rounds; ++round) {
        run_until([] { return false; }, std::chrono::milliseconds(pause(random)));
        const auto sent = Clock::now();
        if (!host.app().emit("overlay", "draw", "null").ok()) {
            std::fprintf(stderr, "the event could not be sent\n");
            return 1;
        }
        std::optional<Clock::time_point> damaged;
        run_until([&] { return (damaged = damage.first_after(sent)).has_value(); }, std::chrono::seconds(2));
        const auto drawn = host.wait_for("overlay", "drawn", std::chrono::seconds(2));
        if (!drawn || !damaged) {
            std::fprintf(stderr, "round %d was not drawn\n", round);
            continue;
        }
        if (round >= warm_up_rounds) {
            const double drawn_at = drawn->args["at"].get<double>() + steady_minus_wall;
            drawn_to_damage.push_back(steady_ms(*damaged) - drawn_at);
            event_to_damage.push_back(Milliseconds(*damaged - sent).count());
        }
    }
    report("drawn in a frame to overlay damaged", drawn_to_damage);
    report("event to overlay damaged", event_to_damage);
    return 0;
}
