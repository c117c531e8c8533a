/*
 * Runs the real drag thread over a fake mouse hook and a fake clock, checking end to end which
 * pointer records are taken, which drag events reach the overlay, and how the thread starts, fails
 * and stops. The fixture builds DragHookParts from the records shared through DragFixture plus its
 * own hook, clock, chat state and thread record. start() spawns the thread and waits until it
 * marks the region list available, and the destructor stops the thread and waits for it. The
 * fake's press, move and release return true when the record passes to the program below and false
 * when the thread takes it.
 */
#include "common/eventually.hpp"
#include "common/stuck_threads.hpp"
#include "drag/drag_hook_thread.hpp"
#include "drag/spawn_hook_thread.hpp"
#include "drag_test_support.hpp"
#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_drag_hook.hpp"
#include "records/chat_state.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace pebblewick {
namespace {

using namespace std::chrono_literals;
using platform::PointerAction;

using testing::eventually;

// Log line for a character-drag event sent to the overlay with the given JSON payload; an empty
// payload gives the prefix that drag_events counts.
std::string drag_event(const std::string& payload) {
    return "emit overlay character-drag " + payload;
}

// The "character-drag" thread on the fake desktop's mouse, over the records the drag commands
// share; the overlay is shown and one region, "a", lies at 100..200 on both axes at scale 1.5.
class DragHookThread : public ::testing::Test, protected testing::DragFixture {
  protected:
    DragHookThread() {
        // Cleared first so start() can tell when the spawned thread has installed its hook and set
        // the flag again.
        regions->available.store(false);
        store({{.id = "a", .left = 100, .top = 100, .right = 200, .bottom = 200, .scale = 1.5}});
    }

    // Runs after every test, also when the thread was never started or has already ended; the wait
    // is capped at 5 s and uses the handler from end_test_when_stuck.
    ~DragHookThread() override {
        drag::stop_drag_thread(parts);
        drag::close_drag_thread(thread, 5s, testing::end_test_when_stuck());
    }

    void start() {
        ASSERT_TRUE(drag::spawn_drag_thread(parts).ok());
        ASSERT_TRUE(eventually([this] { return regions->available.load(); }));
    }

    [[nodiscard]] int count(const std::string& entry) const {
        const auto entries = log.entries();
        return static_cast<int>(std::ranges::count(entries, entry));
    }

    // Counts only lines beginning with the drag prefix, so a stderr line that quotes a drag event
    // is not counted.
    [[nodiscard]] int drag_events() const {
        const auto entries = log.entries();
        return static_cast<int>(std::ranges::count_if(
            entries, [](const std::string& entry) { return entry.starts_with(drag_event("")); }));
    }

    [[nodiscard]] bool logged_soon(const std::string& entry) const {
        return eventually([&] { return count(entry) > 0; });
    }

    fake::FakeDragHook hook{log};
    fake::FakeClock clock;
    chat::ChatState chat;
    drag::DragThreadState thread;
    // Kept outside parts so a test can swap it after parts is built; parts.spawn_thread looks it
    // up at spawn time. It is declared before parts, so it is set up first.
    std::function<Result<void>(std::function<void()>)> spawn = drag::spawn_hook_thread;
    drag::DragHookParts parts{
        .events = app.events(),
        .diagnostics = app.diagnostics(),
        .hook = hook,
        .clock = clock,
        .regions = *regions,
        .session = *session,
        .chat = chat,
        .state = state,
        .thread = thread,
        .spawn_thread = [this](std::function<void()> body) { return spawn(std::move(body)); },
    };
};

// The press at (120, 130) starts the drag; after 16 ms a move to (150, 100) reports (20, −20); the
// move 10 ms later is under the throttle and is taken unreported; the release at 153 reports (153
// − 120) / 1.5 = 22. Nothing reaches the program below.
TEST_F(DragHookThread, APressOnARegionIsTakenAndTheDragReportedInCssPixels) {
    start();
    EXPECT_FALSE(hook.press(120, 130));
    EXPECT_TRUE(logged_soon(drag_event(R"(["a",0.0,0.0,"start"])")));
    clock.advance(16ms);
    EXPECT_FALSE(hook.move(150, 100));
    EXPECT_TRUE(logged_soon(drag_event(R"(["a",20.0,-20.0,"move"])")));
    clock.advance(10ms);
    EXPECT_FALSE(hook.move(151, 100));
    EXPECT_FALSE(hook.release(153, 130));
    EXPECT_TRUE(logged_soon(drag_event(R"(["a",22.0,0.0,"end"])")));
    EXPECT_EQ(drag_events(), 3);
    EXPECT_TRUE(hook.below().empty());
}

TEST_F(DragHookThread, APressElsewhereReachesTheProgramBelow) {
    start();
    EXPECT_TRUE(hook.press(201, 130));
    EXPECT_TRUE(hook.move(240, 130));
    EXPECT_TRUE(hook.release(240, 130));
    EXPECT_EQ(hook.below().size(), 3U);
    EXPECT_EQ(drag_events(), 0);
}

// Each blocker is set on its own, its press and release must pass through, and every flag is reset
// before the next one; the final press being taken shows the resets brought dragging back.
TEST_F(DragHookThread, NothingIsTakenWhilePlayCaptureFocusModeChatOrAHiddenOverlayStandsAgainst) {
    start();
    const std::vector<std::pair<std::string, std::function<void()>>> blockers{
        {"playing", [this] { session->playing.store(true); }},
        {"capturing", [this] { session->capturing.store(true); }},
        {"focus mode", [this] { control.focus_mode.store(true); }},
        {"chat open", [this] { chat.is_open.store(true); }},
        {"hidden", [this] { control.overlay_state.store(overlay::OverlayState::hidden); }},
        {"stopped", [this] { control.overlay_state.store(overlay::OverlayState::stopped); }},
    };
    for (const auto& [name, block] : blockers) {
        block();
        EXPECT_TRUE(hook.press(120, 130)) << name;
        EXPECT_TRUE(hook.release(120, 130)) << name;
        session->playing.store(false);
        session->capturing.store(false);
        control.focus_mode.store(false);
        chat.is_open.store(false);
        control.overlay_state.store(overlay::OverlayState::shown);
    }
    EXPECT_EQ(drag_events(), 0);
    EXPECT_FALSE(hook.press(120, 130));
    EXPECT_FALSE(hook.release(120, 130));
}

// Focus mode mid-drag cancels it, and clearing focus mode does not revive it: both moves are taken
// silently, the release is taken, and only the start event is emitted.
TEST_F(DragHookThread, FocusModeDuringADragSilencesItUntilTheRelease) {
    start();
    EXPECT_FALSE(hook.press(120, 130));
    control.focus_mode.store(true);
    clock.advance(20ms);
    EXPECT_FALSE(hook.move(150, 130));
    control.focus_mode.store(false);
    clock.advance(20ms);
    EXPECT_FALSE(hook.move(160, 130));
    EXPECT_FALSE(hook.release(160, 130));
    EXPECT_EQ(drag_events(), 1);
    EXPECT_TRUE(hook.below().empty());
}

// Holding the regions lock makes the list busy for the thread: a fresh press passes through, while
// the release of a running drag is still taken and ends it without an end event.
TEST_F(DragHookThread, ABusyListPassesAPressAndEndsADragSilently) {
    start();
    {
        auto held = regions->regions.lock();
        ASSERT_TRUE(held.ok());
        EXPECT_TRUE(hook.press(120, 130));
        EXPECT_TRUE(hook.release(120, 130));
    }
    EXPECT_FALSE(hook.press(120, 130));
    {
        auto held = regions->regions.lock();
        ASSERT_TRUE(held.ok());
        EXPECT_FALSE(hook.release(150, 130));
    }
    EXPECT_EQ(drag_events(), 1);
}

// Delivery of the start event is made to fail; the thread reports it on stderr, empties the stored
// region list and treats the drag as cancelled, so the later release is taken without any event.
TEST_F(DragHookThread, AnUndeliverableEventClearsTheRegionsAndSilencesTheDrag) {
    log.fail(drag_event(R"(["a",0.0,0.0,"start"])"));
    start();
    EXPECT_FALSE(hook.press(120, 130));
    EXPECT_TRUE(logged_soon(
        "stderr Could not deliver character drag: " + drag_event(R"(["a",0.0,0.0,"start"])") + " failed"));
    EXPECT_TRUE(eventually([this] { return stored().empty(); }));
    clock.advance(20ms);
    EXPECT_FALSE(hook.release(150, 130));
    EXPECT_EQ(drag_events(), 0);
}

// With the button held elsewhere the hook can't be installed: the thread ends on its own after one
// message, the list stays unavailable, a new region list is refused with DRAG_UNAVAILABLE, and
// presses pass.
TEST_F(DragHookThread, AButtonHeldByAnotherProgramLeavesDraggingUnavailable) {
    hook.hold_elsewhere(true);
    ASSERT_TRUE(drag::spawn_drag_thread(parts).ok());
    ASSERT_TRUE(drag::wait_for_drag_thread(thread, 2s));
    EXPECT_EQ(count("stderr Character drag unavailable: the left mouse button is held by another program"),
              1);
    EXPECT_FALSE(regions->available.load());
    const auto answer = call("overlay", "overlay_drag_regions", R"({"regions":[["a",0,0,10,10]]})");
    EXPECT_EQ(answer.kind, testing::Answer::Kind::rejected);
    EXPECT_EQ(answer.json, testing::code("DRAG_UNAVAILABLE"));
    EXPECT_TRUE(hook.press(120, 130));
}

// A requested stop closes the hook session and marks the list unavailable, without the unavailable
// message meant for a failed start.
TEST_F(DragHookThread, AfterTheStopTheHookIsGoneAndPressesPassAgain) {
    start();
    drag::stop_drag_thread(parts);
    ASSERT_TRUE(drag::wait_for_drag_thread(thread, 2s));
    EXPECT_FALSE(hook.session_open());
    EXPECT_FALSE(regions->available.load());
    EXPECT_TRUE(hook.press(120, 130));
    EXPECT_EQ(count("stderr Character drag unavailable: "), 0);
}

// The spawn only stores the thread body; the stop is requested before the body runs on a real hook
// thread, which must still end once its hook is in and leave no session open.
TEST_F(DragHookThread, AStopBeforeTheHookIsInEndsTheThreadAsSoonAsItIs) {
    std::function<void()> held;
    spawn = [&held](std::function<void()> body) -> Result<void> {
        held = std::move(body);
        return {};
    };
    ASSERT_TRUE(drag::spawn_drag_thread(parts).ok());
    drag::stop_drag_thread(parts);
    ASSERT_TRUE(drag::spawn_hook_thread(std::move(held)).ok());
    ASSERT_TRUE(drag::wait_for_drag_thread(thread, 2s));
    EXPECT_FALSE(hook.session_open());
    EXPECT_FALSE(regions->available.load());
    EXPECT_TRUE(hook.press(120, 130));
}

} // namespace
} // namespace pebblewick
