// The X side of bench/key-to-frame.mjs: presses a held arrow key through XTest, alternately left
// and right, and times each press to the overlay window's first damage (the web view has handed
// over a frame) and to the first change of the screen's pixels around the player's character (the
// compositor has put that frame on the screen). Run on the display where the program plays:
//   build/bench/key_to_frame OVERLAY_WINDOW PRESSES [HOLD_MS] [PAUSE_MS]
// The first press, not counted, finds where the character is: the box of the pixels it changed.
// Prints one JSON line per counted press: {"key", "at" (the press on the steady clock, ms),
// "damage", "screen" (ms after the press, null when nothing came within 2 s)}, then one line
// {"damaged": [...]} with the time of every damage of the overlay on the steady clock.

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#include "support/damage_watch.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using pebblewick::bench::DamageWatch;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr auto give_up_after = std::chrono::seconds(2);
// The play glow lines the screen's edges this deep and is no part of the character.
constexpr int edge_margin = 100;
// Room around the character's first walk for the walks after it, which go back and forth.
constexpr int box_margin_x = 120;
constexpr int box_margin_y = 40;
constexpr int game_tick_ms = 50;
constexpr auto poll_every = std::chrono::milliseconds(1);

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

double milliseconds_since_boot(Clock::time_point time) {
    return Milliseconds(time.time_since_epoch()).count();
}

ImagePtr grab(Display* display, const Box& box) {
    return ImagePtr(XGetImage(display, DefaultRootWindow(display), box.x, box.y,
                              static_cast<unsigned>(box.width), static_cast<unsigned>(box.height), AllPlanes,
                              ZPixmap));
}

bool same_pixels(const XImage& a, const XImage& b) {
    const auto bytes = static_cast<std::size_t>(a.bytes_per_line) * static_cast<std::size_t>(a.height);
    return std::memcmp(a.data, b.data, bytes) == 0;
}

// The box of the pixels that differ between two grabs of `box`, on the screen; none when equal.
std::optional<Box> changed_box(XImage& before, XImage& after, const Box& box) {
    int left = box.width;
    int right = -1;
    int top = box.height;
    int bottom = -1;
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            if (XGetPixel(&before, x, y) != XGetPixel(&after, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return std::nullopt;
    }
    return Box{.x = box.x + left, .y = box.y + top, .width = right - left + 1, .height = bottom - top + 1};
}

Box grown_within(const Box& box, const Box& limit) {
    const int left = std::max(limit.x, box.x - box_margin_x);
    const int top = std::max(limit.y, box.y - box_margin_y);
    const int right = std::min(limit.x + limit.width, box.x + box.width + box_margin_x);
    const int bottom = std::min(limit.y + limit.height, box.y + box.height + box_margin_y);
    return Box{.x = left, .y = top, .width = right - left, .height = bottom - top};
}

void sleep_for(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void press(Display* display, KeyCode key, bool down) {
    XTestFakeKeyEvent(display, key, down ? True : False, CurrentTime);
    XFlush(display);
}

// Milliseconds from `since` to `time`; null when nothing came, or only after the press gave up.
std::string optional_ms(std::optional<Clock::time_point> time, Clock::time_point since) {
    if (!time || *time - since > give_up_after) {
        return "null";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", Milliseconds(*time - since).count());
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: key_to_frame OVERLAY_WINDOW PRESSES [HOLD_MS] [PAUSE_MS]\n");
        return 2;
    }
    const auto overlay = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const int presses = std::max(1, std::atoi(argv[2]));
    const int hold_ms = argc > 3 ? std::atoi(argv[3]) : 300;
    const int pause_ms = argc > 4 ? std::atoi(argv[4]) : 700;

    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "key_to_frame needs a display\n");
        return 1;
    }
    DamageWatch damage(overlay);
    if (!damage.start()) {
        std::fprintf(stderr, "key_to_frame needs the X damage extension\n");
        return 1;
    }
    const KeyCode keys[] = {XKeysymToKeycode(display.get(), XK_Left),
                            XKeysymToKeycode(display.get(), XK_Right)};
    const char* key_names[] = {"Left", "Right"};
    const Box screen{.x = edge_margin,
                     .y = edge_margin,
                     .width = DisplayWidth(display.get(), DefaultScreen(display.get())) - 2 * edge_margin,
                     .height = DisplayHeight(display.get(), DefaultScreen(display.get())) - 2 * edge_margin};

    // The finding walk: left first, away from the other character.
    const ImagePtr before_walk = grab(display.get(), screen);
    press(display.get(), keys[0], true);
    sleep_for(hold_ms);
    press(display.get(), keys[0], false);
    sleep_for(pause_ms);
    const ImagePtr after_walk = grab(display.get(), screen);
    const auto walked = changed_box(*before_walk, *after_walk, screen);
    if (!walked) {
        std::fprintf(stderr, "the character did not move on the finding walk\n");
        return 1;
    }
    const Box box = grown_within(*walked, screen);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution phase(0, game_tick_ms - 1);

    for (int index = 0; index < presses; ++index) {
        const int side = (index + 1) % 2;
        const ImagePtr reference = grab(display.get(), box);
        const auto pressed = Clock::now();
        press(display.get(), keys[side], true);
        std::optional<Clock::time_point> changed;
        bool released = false;
        while (!changed && Clock::now() - pressed < give_up_after) {
            if (!released && Clock::now() - pressed >= std::chrono::milliseconds(hold_ms)) {
                press(display.get(), keys[side], false);
                released = true;
            }
            const ImagePtr now = grab(display.get(), box);
            if (!same_pixels(*reference, *now)) {
                changed = Clock::now();
            }
            std::this_thread::sleep_for(poll_every);
        }
        const auto rest = std::chrono::milliseconds(hold_ms) - (Clock::now() - pressed);
        if (!released) {
            std::this_thread::sleep_for(std::max(rest, Clock::duration::zero()));
            press(display.get(), keys[side], false);
        }
        std::printf("{\"key\":\"%s\",\"at\":%.3f,\"damage\":%s,\"screen\":%s}\n", key_names[side],
                    milliseconds_since_boot(pressed),
                    optional_ms(damage.first_after(pressed), pressed).c_str(),
                    optional_ms(changed, pressed).c_str());
        std::fflush(stdout);
        // Presses a whole number of ticks apart would all meet the game's 50 ms tick at one phase.
        sleep_for(pause_ms + phase(random));
    }
    // Every damage of the run, for a reader who lines them up with the program's own marks.
    std::string all = "{\"damaged\":[";
    for (const auto time : damage.times()) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%.3f", all.back() == '[' ? "" : ",",
                      milliseconds_since_boot(time));
        all += text;
    }
    std::printf("%s]}\n", all.c_str());
    return 0;
}
