#pragma once

// The drag hook on the real X server as the tests and the latency benchmark drive it. No
// GoogleTest here: the benchmark builds it too.

// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include "common/eventually.hpp"
#include "common/stuck_threads.hpp"
#include "drag/drag_hook_thread.hpp"
#include "drag/spawn_hook_thread.hpp"
#include "platform/gtk/drag_hook_x11.hpp"
#include "platform/steady_clock.hpp"
#include "records/control.hpp"

#include <chrono>
#include <memory>

namespace pebblewick::gtk::testing_support {

// Maps a plain window of the client at the top-left of the screen, 400 by 300 pixels and below
// the drag region, that receives the events of `event_mask`; returns once it is mapped.
inline ::Window map_window_below(Display* display, long event_mask) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = event_mask | StructureNotifyMask;
    const ::Window window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != MapNotify);
    return window;
}

class QuietItem final : public platform::MenuItem, public platform::CheckMenuItem {
  public:
    [[nodiscard]] Result<void> set_text(std::string) override { return {}; }
    [[nodiscard]] Result<void> set_checked(bool) override { return {}; }
    [[nodiscard]] Result<void> set_enabled(bool) override { return {}; }
};

// The "character-drag" thread on the real X server, with region "a" at 100..200 on both axes
// stored at scale 1.5 and the overlay shown.
class DragHookRig {
  public:
    DragHookRig(platform::EventSink& events, platform::Diagnostics& diagnostics)
        : parts{
              .events = events,
              .diagnostics = diagnostics,
              .hook = hook,
              .clock = clock,
              .regions = regions,
              .session = session,
              .chat = chat,
              .state = state,
              .thread = thread,
              .spawn_thread = drag::spawn_hook_thread,
          } {
        *regions.regions.lock().value() = {
            {.id = "a", .left = 100, .top = 100, .right = 200, .bottom = 200, .scale = 1.5}};
        control->overlay_state.store(overlay::OverlayState::shown);
        static_cast<void>(state.manage(control));
    }
    DragHookRig(const DragHookRig&) = delete;
    DragHookRig& operator=(const DragHookRig&) = delete;
    // However long the thread takes: what it uses goes with the rig.
    ~DragHookRig() {
        drag::stop_drag_thread(parts);
        drag::close_drag_thread(thread, std::chrono::seconds(5), pebblewick::testing::end_test_when_stuck());
    }

    // Starts the thread; true once its hook is installed, within two seconds.
    [[nodiscard]] bool start() {
        return drag::spawn_drag_thread(parts).ok() &&
               testing::eventually([this] { return regions.available.load(); });
    }

    // Stops the thread; true once it has ended, within five seconds.
    [[nodiscard]] bool stop() {
        drag::stop_drag_thread(parts);
        return drag::wait_for_drag_thread(thread, std::chrono::seconds(5));
    }

    X11DragHook hook;
    platform::SteadyClock clock;
    drag::DragRegions regions;
    local_game::LocalSession session;
    chat::ChatState chat;
    QuietItem item;
    std::shared_ptr<overlay::Control> control = std::make_shared<overlay::Control>(overlay::ControlItems{
        .focus_toggle = item, .invite_copy = item, .reduce_effects = item, .status = item});
    ManagedState state;
    drag::DragThreadState thread;
    drag::DragHookParts parts;
};

} // namespace pebblewick::gtk::testing_support
