/*
 * Shared fixture for overlay tests. It builds an Overlay wired to fakes that all record into one
 * FakeLog, plus a temporary preference folder, a fake clock and a HeldPool for blocking work.
 * Tests read the log with entries_starting, count and logged. They drive spawned work with
 * run_next, which starts the oldest held task on its own thread, while finish runs the fake main
 * thread's pending work on the test thread. Members are declared in the order m_overlay needs
 * them, since it is built last from references to most of them.
 */
#pragma once

#include "app/app_config.hpp"
#include "app/window_entries.hpp"
#include "overlay/overlay.hpp"
#include "platform/fake/fake_application.hpp"
#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_log.hpp"
#include "platform/fake/fake_overlay_menu.hpp"
#include "platform/fake/fake_overlay_surface.hpp"
#include "platform/fake/fake_overlay_watch.hpp"
#include "platform/fake/fake_tray.hpp"
#include "test_program_folder.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pebblewick::testing {

// The blocking pool of a test: spawned tasks wait until the test starts them, so a test counts
// runs and decides when each one goes.
class HeldPool {
  public:
    // Only queues the task; nothing runs until start_next.
    void spawn(std::function<void()> task) {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    [[nodiscard]] std::size_t waiting() const {
        std::lock_guard lock(m_mutex);
        return m_tasks.size();
    }
    // Starts the oldest task on a thread of its own.
    std::future<void> start_next() {
        // The queue must not be empty; run_next checks waiting() before calling this.
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // The task is moved out under the lock but runs after the lock is released, so a task that
        // spawns more work does not deadlock on m_mutex.
        return std::async(std::launch::async, std::move(task));
    }

  private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
};

// Copies the "overlay" window entry, or a default-constructed entry if there is none.
inline platform::WindowEntry overlay_entry() {
    for (auto& entry : window_entries()) {
        if (entry.label == "overlay") {
            return entry;
        }
    }
    return {};
}

class OverlayTest : public ::testing::Test {
  protected:
    [[nodiscard]] std::vector<std::string> entries_starting(std::string_view prefix) const {
        std::vector<std::string> found;
        for (auto& entry : m_log.entries()) {
            if (entry.starts_with(prefix)) {
                found.push_back(entry);
            }
        }
        return found;
    }
    [[nodiscard]] std::size_t count(std::string_view entry) const {
        const auto entries = m_log.entries();
        return static_cast<std::size_t>(std::count(entries.begin(), entries.end(), entry));
    }
    [[nodiscard]] bool logged(std::string_view entry) const { return count(entry) > 0; }

    // Serves the main thread until `run` has ended. `tick` moves the fake clock whenever the run
    // waits on nothing that the main thread could give it.
    void finish(std::future<void>& run, std::chrono::nanoseconds tick = {}) {
        // A wall-clock limit of 20 seconds, independent of the fake clock.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (run.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            if (std::chrono::steady_clock::now() > limit) {
                // Returning here would leave the run waiting on the fake clock and hang the test in
                // the future's destructor: fail, and let the clock run until the run ends.
                ADD_FAILURE() << "the run never ended";
                tick = std::chrono::hours(1);
            }
            // The fake clock advances only when the main thread had nothing pending. That way,
            // timed waits move forward only while the run is not waiting on main-thread work.
            if (m_app.fake_main_thread().run_pending() == 0 && tick.count() > 0) {
                m_clock.advance(tick);
            }
        }
        // get() rethrows any exception the run ended with.
        run.get();
        // Drains work the run posted just before it ended.
        m_app.fake_main_thread().run_pending();
    }
    // Starts the next spawned run and serves it to its end.
    void run_next(std::chrono::nanoseconds tick = {}) {
        // ASSERT in a void function returns from run_next only, not from the test.
        ASSERT_GT(m_pool.waiting(), 0U) << "no run was started";
        auto run = m_pool.start_next();
        finish(run, tick);
    }
    void run_all() {
        while (m_pool.waiting() > 0) {
            run_next();
        }
    }
    // Runs the work on a real thread straight away rather than holding it, for calls made from the
    // test that must be served by finish.
    [[nodiscard]] std::future<void> on_pool(std::function<void()> work) {
        return std::async(std::launch::async, std::move(work));
    }
    [[nodiscard]] std::shared_ptr<fake::FakeWindow> overlay_window() { return m_app.fake_window("overlay"); }
    [[nodiscard]] overlay::OverlayState state() const { return m_overlay.control.overlay_state.load(); }

    // Declared first because every fake below takes it.
    fake::FakeLog m_log;
    fake::FakeApplication m_app{m_log};
    fake::FakeClock m_clock;
    fake::FakeOverlaySurface m_surface{m_log, m_app.main_thread()};
    fake::FakeDesktopWatch m_watch{m_log};
    fake::FakeImmediateExit m_immediate_exit{m_log};
    fake::FakeStatusItem m_status{m_log};
    fake::FakeCheckItem m_reduce_effects{m_log, "reduce-effects"};
    fake::FakeCheckItem m_focus_toggle{m_log, "focus-toggle"};
    fake::FakeTrayItem m_invite_copy{
        m_log, "invite-copy", {.id = "invite-copy", .label = "링크 복사", .enabled = false}};
    TestProgramFolder m_home{"pebblewick-overlay-"};
    std::filesystem::path m_folder = m_home.path();
    HeldPool m_pool;
    // spawn_blocking goes to m_pool, so no blocking overlay work runs until a test starts it.
    // preference_folder answers m_folder, which tests may rely on.
    overlay::Overlay m_overlay{
        overlay::OverlayPlatform{
            .app = m_app,
            .events = m_app.events(),
            .clock = m_clock,
            .spawn_blocking = [this](std::function<void()> task) { m_pool.spawn(std::move(task)); },
            .surface = m_surface,
            .watch = m_watch,
            .immediate_exit = m_immediate_exit,
        },
        overlay::OverlayNeighbours{
            .clear_drag_regions = [this] { m_log.record("clear drag regions"); },
            .close_chat = [this] { m_log.record("close chat"); },
            .stop_local_play = [this] { m_log.record("stop local play"); },
            .refresh_local_mode = [this] { m_log.record("refresh local mode"); },
        },
        overlay::OverlaySettings{
            .entry = overlay_entry(),
            .preference_folder = [this]() -> Result<std::filesystem::path> { return m_folder; },
        },
        overlay::ControlItems{
            .focus_toggle = m_focus_toggle,
            .invite_copy = m_invite_copy,
            .reduce_effects = m_reduce_effects,
            .status = m_status,
        },
    };
};

} // namespace pebblewick::testing
