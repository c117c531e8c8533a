#pragma once

#include "platform/clock.hpp"
#include "platform/command_bridge.hpp"
#include "platform/diagnostics.hpp"
#include "platform/drag_hook.hpp"
#include "records/chat_state.hpp"
#include "records/drag_regions.hpp"
#include "records/local_session.hpp"
#include "records/managed_state.hpp"
#include "support/result.hpp"
#include "support/thread_gate.hpp"

#include <chrono>
#include <memory>
#include <mutex>

namespace pebblewick::drag {

// The "character-drag" thread of the process, as far as others may reach it.
struct DragThreadState {
    std::mutex mutex;
    // The running thread's waker once its hook is in; empty when there is nothing to stop.
    std::shared_ptr<platform::DragHookWaker> running;
    // A stop came: a thread that has yet to find its hook ends instead of running on.
    bool stop_requested = false;
    // The thread reaches the parts of the program only through this gate, which their owner
    // closes before letting them go.
    std::shared_ptr<ThreadGate> gate = std::make_shared<ThreadGate>();
};

// The operating-system name of the drag hook's thread.
inline constexpr const char* drag_thread_name = "character-drag";

// Starts a detached thread named drag_thread_name that runs `body`; fails when none can be
// started.
using SpawnDragThread = SpawnThread;

// Everything the drag hook reaches; the application owns the parts for the whole process.
struct DragHookParts {
    platform::EventSink& events;
    platform::Diagnostics& diagnostics;
    platform::DragHook& hook;
    const platform::Clock& clock;
    DragRegions& regions;
    local_game::LocalSession& session;
    chat::ChatState& chat;
    // Holds the overlay's Control once the tray registered it.
    const ManagedState& state;
    DragThreadState& thread;
    SpawnDragThread spawn_thread;
};

// Starts the hook thread, once per process; fails only when no thread can be started.
[[nodiscard]] Result<void> spawn_drag_thread(DragHookParts& parts);

// Ends the hook thread, and lets none that has yet to start its hook run; never waits for it.
void stop_drag_thread(DragHookParts& parts);

// Waits at most `deadline` for the thread to finish; true when none runs.
[[nodiscard]] bool wait_for_drag_thread(DragThreadState& thread, std::chrono::milliseconds deadline);

// Keeps the thread away from the parts if it has not run yet, and waits until it has finished
// working on them, however long that takes; `on_slow` runs once if it still works after `patience`.
// Whoever owns the parts calls it (after a stop) before letting them go.
void close_drag_thread(DragThreadState& thread, std::chrono::milliseconds patience,
                       const ThreadGate::OnSlow& on_slow);

} // namespace pebblewick::drag
