// Latency of the keyboard capture of play on the X server: from an XTest key press (or release)
// of a bound key to the capture thread's "local-key" event at the host's event sink, which queues
// it to the main page without waiting (the page's share of the road is bridge_roundtrip's event
// delivery). Run on a display:
//   scripts/with-display.sh build/bench/key_capture_latency [rounds]
// Prints the median and 99th percentile of presses and of releases. Goal: median under 5 ms.

// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#include "keyboard/key_capture_control.hpp"
#include "keyboard/spawn_capture_thread.hpp"
#include "platform/gtk/key_capture_x11.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

using namespace pebblewick;
using Clock = std::chrono::steady_clock;

constexpr int warm_up_rounds = 20;

// Notes the time of each "local-key" and the "local-play" of the capture.
class TimedSink final : public platform::EventSink, public platform::Diagnostics {
  public:
    [[nodiscard]] Result<void> emit(std::optional<std::string>, std::string event, std::string) override {
        std::lock_guard lock(m_mutex);
        if (event == "local-key") {
            m_keys.push_back(Clock::now());
        } else if (event == "local-play") {
            m_playing = true;
        }
        m_changed.notify_all();
        return {};
    }
    void write_line(std::string line) override { std::fprintf(stderr, "%s\n", line.c_str()); }

    bool wait_for_keys(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(2), [&] { return m_keys.size() >= count; });
    }
    bool wait_for_play() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(2), [&] { return m_playing; });
    }
    Clock::time_point key_time(std::size_t index) {
        std::lock_guard lock(m_mutex);
        return m_keys[index];
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_keys;
    bool m_playing = false;
};

void report(const char* what, std::vector<double> milliseconds) {
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto at = [&](double share) {
        return milliseconds[static_cast<std::size_t>(share * static_cast<double>(milliseconds.size() - 1))];
    };
    std::printf("%s: median %.3f ms, p99 %.3f ms over %zu rounds (goal: median < 5 ms)\n", what, at(0.5),
                at(0.99), milliseconds.size());
}

} // namespace

int main(int argc, char** argv) {
    XInitThreads();
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 1000;
    Display* typist = XOpenDisplay(nullptr);
    if (typist == nullptr) {
        std::fprintf(stderr,
                     "key_capture_latency needs a display (run it through scripts/with-display.sh)\n");
        return 1;
    }
    const KeyCode z = XKeysymToKeycode(typist, XK_z);

    TimedSink sink;
    gtk::X11KeyCapture capture;
    local_game::LocalSession session;
    chat::ChatState chat;
    network::NetworkState network;
    controls::ControlState controls;
    keyboard::KeyboardThreadState threads;
    keyboard::Keyboard keys{
        .events = sink,
        .diagnostics = sink,
        .capture = capture,
        .session = session,
        .chat = chat,
        .network = network,
        .controls = controls,
        .threads = threads,
        .spawn_thread = keyboard::spawn_capture_thread,
        .neighbours = {.stop_local_play = [&] { std::fprintf(stderr, "play stopped\n"); }},
    };
    if (const auto started = keyboard::start_key_capture(keys); !started.ok() || !sink.wait_for_play()) {
        std::fprintf(stderr, "the capture did not start\n");
        return 1;
    }
    session.playing.exchange(true);
    keyboard::refresh_key_grabs(keys);

    std::vector<double> presses;
    std::vector<double> releases;
    std::size_t reported = 0;
    for (int round = 0; round < warm_up_rounds + rounds; ++round) {
        for (const bool down : {true, false}) {
            const auto sent = Clock::now();
            XTestFakeKeyEvent(typist, z, down ? True : False, CurrentTime);
            XFlush(typist);
            if (!sink.wait_for_keys(++reported)) {
                std::fprintf(stderr, "a key was not reported\n");
                return 1;
            }
            if (round >= warm_up_rounds) {
                (down ? presses : releases)
                    .push_back(std::chrono::duration<double, std::milli>(sink.key_time(reported - 1) - sent)
                                   .count());
            }
        }
    }
    report("press to local-key", presses);
    report("release to local-key", releases);
    keyboard::stop_key_capture(keys);
    XCloseDisplay(typist);
    // The capture thread ends on its own; nothing waits for it.
    std::fflush(stdout);
    std::_Exit(0);
}
