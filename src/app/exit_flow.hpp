#pragma once

#include "app/host_modules.hpp"
#include "platform/application.hpp"
#include "platform/clock.hpp"
#include "platform/command_bridge.hpp"
#include "platform/immediate_exit.hpp"
#include "records/managed_state.hpp"
#include "support/blocking_pool.hpp"
#include "support/result.hpp"

#include <chrono>
#include <functional>
#include <string_view>

namespace pebblewick {

inline constexpr std::string_view confirm_exit_event = "app-confirm-exit";
inline constexpr std::string_view closing_event = "app-closing";

// How long the page has, after the exit began, to leave its room and end the program itself.
inline constexpr auto exit_fallback_delay = std::chrono::seconds(1) + std::chrono::nanoseconds(250'000'000);
// How long the event loop has, after the fallback asked it to end, before the process is ended
// without it: a loop held by a hung step would otherwise keep an invisible program alive.
inline constexpr auto exit_backstop_delay = std::chrono::seconds(3);

// What the exit paths work through. Lives as long as the process: the fallback refers to it.
struct ExitFlow {
    platform::Application& app;
    // The bridge to the pages' listeners.
    platform::EventSink& events;
    ManagedState& state;
    HostModules& modules;
    platform::Clock& clock;
    platform::ImmediateExit& immediate_exit;
    // Runs a task on the blocking pool; returns at once.
    SpawnBlocking spawn_blocking;
};

// The user asked to end the program (the main page's exit button, the tray's exit item). With
// guests in the player's room nothing of the exit begins: main comes forward, play stops and the
// main page is asked to confirm. Otherwise the exit begins. Main thread.
[[nodiscard]] Result<void> request_exit(ExitFlow& flow);

// Starts the exit once, whoever asks first: the clean-up, "app-closing" to the main page and the
// fallback that ends the program whatever the page does. Never fails.
void begin_exit(ExitFlow& flow);

// The fallback, on a blocking-pool thread: after exit_fallback_delay the clean-up again and the
// end of the loop with 0; after exit_backstop_delay more, the end of the process.
void run_exit_sequence(ExitFlow& flow);

} // namespace pebblewick
