#pragma once

#include "platform/command_bridge.hpp"
#include "platform/diagnostics.hpp"
#include "platform/key_capture.hpp"
#include "records/chat_state.hpp"
#include "records/control_state.hpp"
#include "records/local_session.hpp"
#include "records/network_state.hpp"
#include "support/guarded.hpp"
#include "support/result.hpp"
#include "support/thread_gate.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace pebblewick::keyboard {

// Which capture thread is the current one. One for the whole process.
struct KeyboardThreadState {
    // Moves on with every start and every stop; a thread is current while it equals the value
    // the thread was started with.
    std::atomic<std::uint64_t> generation{0};
    // Guards the thread starts and stops as a whole. Holds the waker of the current thread once
    // that thread has found itself current.
    Guarded<std::shared_ptr<platform::KeyCaptureWaker>> running_thread;
    // Every capture thread, stale ones included, reaches the parts of the program only through
    // this gate, which their owner closes before letting them go.
    std::shared_ptr<ThreadGate> gate = std::make_shared<ThreadGate>();
};

// The operating-system name of every capture thread.
inline constexpr const char* capture_thread_name = "game-input";

// Starts a detached thread named capture_thread_name that runs `body`; fails when none can be
// started.
using SpawnCaptureThread = SpawnThread;

struct KeyboardNeighbours {
    std::function<void()> stop_local_play;
};

// Everything the keyboard capture reaches; the application owns the parts and keeps them for
// the whole process, as capture threads end on their own time.
struct Keyboard {
    platform::EventSink& events;
    platform::Diagnostics& diagnostics;
    platform::KeyCapture& capture;
    local_game::LocalSession& session;
    chat::ChatState& chat;
    network::NetworkState& network;
    controls::ControlState& controls;
    KeyboardThreadState& threads;
    SpawnCaptureThread spawn_thread;
    KeyboardNeighbours neighbours;
};

} // namespace pebblewick::keyboard
