// Latency of the character drag hook on the X server. Every left press of the desktop waits for
// the hook's answer, so the hook's cost lands on every click of every program: measured as the
// time from an XTest press beside the drag region to its arrival at a window below, without and
// with the hook, and as the time from a press on the region to the hook's "character-drag" start
// at the host's event sink. Run on a display:
//   scripts/with-display.sh build/bench/drag_hook_latency [rounds]
// Prints the median and 99th percentile of each. Goals: the hook adds under 2 ms to the median
// passed press; a start is reported within 5 ms at the median.

// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include "gtk/drag_hook_rig.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pebblewick;
using Clock = std::chrono::steady_clock;

constexpr int warm_up_rounds = 20;
constexpr int beside_x = 300;
constexpr int beside_y = 250;
constexpr int on_region = 150;

// Notes the time of each drag start.
class TimedSink final : public platform::EventSink, public platform::Diagnostics {
  public:
    [[nodiscard]] Result<void> emit(std::optional<std::string>, std::string, std::string payload) override {
        std::lock_guard lock(m_mutex);
        if (payload.ends_with("\"start\"]")) {
            m_starts.push_back(Clock::now());
        }
        m_changed.notify_all();
        return {};
    }
    void write_line(std::string line) override { std::fprintf(stderr, "%s\n", line.c_str()); }

    // The time of the `count`th start, once it came; none after two seconds.
    std::optional<Clock::time_point> wait_for_start(std::size_t count) {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(2), [&] { return m_starts.size() >= count; })) {
            return std::nullopt;
        }
        return m_starts[count - 1];
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_starts;
};

// A window of its own client at the top-left of the screen that the presses beside the region
// reach; answers when the next press arrived.
class WindowBelow {
  public:
    WindowBelow() : m_display(XOpenDisplay(nullptr)) {
        gtk::testing_support::map_window_below(m_display, ButtonPressMask);
    }
    WindowBelow(const WindowBelow&) = delete;
    WindowBelow& operator=(const WindowBelow&) = delete;
    ~WindowBelow() { XCloseDisplay(m_display); }

    std::optional<Clock::time_point> next_press() {
        const auto limit = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < limit) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == ButtonPress) {
                    return Clock::now();
                }
            }
            pollfd watched{.fd = ConnectionNumber(m_display), .events = POLLIN, .revents = 0};
            ::poll(&watched, 1, 10);
        }
        return std::nullopt;
    }

  private:
    Display* m_display;
};

void click(Display* mouse, int x, int y) {
    XTestFakeMotionEvent(mouse, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(mouse, Button1, True, CurrentTime);
    XFlush(mouse);
}

void release(Display* mouse) {
    XTestFakeButtonEvent(mouse, Button1, False, CurrentTime);
    XSync(mouse, False);
}

double milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

void report(const char* what, std::vector<double> spans) {
    std::sort(spans.begin(), spans.end());
    const auto at = [&](double share) {
        return spans[static_cast<std::size_t>(share * static_cast<double>(spans.size() - 1))];
    };
    std::printf("%s: median %.3f ms, p99 %.3f ms over %zu rounds\n", what, at(0.5), at(0.99), spans.size());
}

// Presses beside the region and times their arrival below; empty when one never arrived.
std::vector<double> passed_presses(Display* mouse, WindowBelow& below, int rounds) {
    std::vector<double> spans;
    for (int round = 0; round < warm_up_rounds + rounds; ++round) {
        const auto sent = Clock::now();
        click(mouse, beside_x, beside_y);
        const auto arrived = below.next_press();
        release(mouse);
        if (!arrived) {
            return {};
        }
        if (round >= warm_up_rounds) {
            spans.push_back(milliseconds(*arrived - sent));
        }
    }
    return spans;
}

} // namespace

int main(int argc, char** argv) {
    XInitThreads();
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 500;
    Display* mouse = XOpenDisplay(nullptr);
    if (mouse == nullptr) {
        std::fprintf(stderr, "drag_hook_latency needs a display (run it through scripts/with-display.sh)\n");
        return 1;
    }
    WindowBelow below;
    const auto without_hook = passed_presses(mouse, below, rounds);

    TimedSink sink;
    gtk::testing_support::DragHookRig rig{sink, sink};
    if (!rig.start()) {
        std::fprintf(stderr, "the drag hook did not start\n");
        return 1;
    }
    const auto with_hook = passed_presses(mouse, below, rounds);

    std::vector<double> starts;
    for (int round = 0; round < warm_up_rounds + rounds; ++round) {
        const auto sent = Clock::now();
        click(mouse, on_region, on_region);
        const auto started = sink.wait_for_start(static_cast<std::size_t>(round) + 1);
        // Held as briefly as a quick hand's click, and longer than the server's answer to the hook
        // takes: an XTest release that lands in the very instant the freeze ends was lost now and
        // then on Xvfb.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        release(mouse);
        if (!started) {
            std::fprintf(stderr, "a press on the region was not reported\n");
            return 1;
        }
        if (round >= warm_up_rounds) {
            starts.push_back(milliseconds(*started - sent));
        }
    }
    if (without_hook.empty() || with_hook.empty()) {
        std::fprintf(stderr, "a press beside the region never reached the window below\n");
        return 1;
    }
    report("passed press without the hook", without_hook);
    report("passed press with the hook", with_hook);
    report("press on a region to its start", starts);
    static_cast<void>(rig.stop());
    XCloseDisplay(mouse);
    std::fflush(stdout);
    std::_Exit(0);
}
