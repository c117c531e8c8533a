/*
 * Carries out the user's exit. request_exit asks the main page to confirm while guests are hosted;
 * otherwise it starts the exit through begin_exit. begin_exit runs the clean-up, tells the main
 * page "app-closing" and hands run_exit_sequence to the blocking pool. That sequence cleans up
 * again, ends the loop, and then forces the process to end, so the exit completes even when the
 * page or the loop never responds. Once Control is registered, its exiting flag makes every later
 * begin_exit return at once.
 */
#include "app/exit_flow.hpp"

#include "app/exit_cleanup.hpp"
#include "app/process_end.hpp"
#include "records/control.hpp"
#include "records/local_session.hpp"
#include "records/network_record_view.hpp"
#include "support/atomic_file.hpp"

#include <string>

namespace pebblewick {
namespace {

constexpr std::string_view main_label = "main";

// False while the network record is not registered.
bool hosting_guests(const ExitFlow& flow) {
    const auto network = flow.state.find<network::NetworkState>();
    return network && network::network_hosting_guests(*network);
}

bool play_active(const ExitFlow& flow) {
    const auto session = flow.state.find<local_game::LocalSession>();
    return session && session->play_active();
}

// Each step runs only after the previous one succeeded; the first failure is returned.
Result<void> bring_forward(platform::Window& main) {
    if (auto unminimized = main.unminimize(); !unminimized.ok()) {
        return unminimized;
    }
    if (auto shown = main.show(); !shown.ok()) {
        return shown;
    }
    return main.set_focus();
}

// Sends a null payload to the main window only.
Result<void> tell_main(ExitFlow& flow, std::string_view event) {
    return flow.events.emit(std::string(main_label), std::string(event), "null");
}

// Sleeps the calling thread; nothing ever makes the wait end early.
void sleep_for(platform::Clock& clock, platform::Clock::Duration delay) {
    static_cast<void>(clock.wait_until(clock.now() + delay, [] { return false; }));
}

} // namespace

Result<void> request_exit(ExitFlow& flow) {
    const auto main = flow.app.window(main_label);
    // Without a main window, or with no guests, there is nothing to confirm and the exit begins
    // directly.
    if (main && hosting_guests(flow)) {
        if (auto forward = bring_forward(*main); !forward.ok()) {
            return forward;
        }
        if (play_active(flow)) {
            flow.modules.stop_local_play(flow.app);
        }
        return tell_main(flow, confirm_exit_event);
    }
    begin_exit(flow);
    return {};
}

void begin_exit(ExitFlow& flow) {
    // The setup step registers Control before any page or tray item can ask for an exit.
    if (const auto control = flow.state.find<overlay::Control>();
        control && control->exiting.exchange(true)) {
        return;
    }
    run_exit_cleanup(flow.app, flow.modules);
    // The fallback ends the program all the same when the page cannot hear this.
    static_cast<void>(tell_main(flow, closing_event));
    // The task holds flow by reference, so flow must outlive it; ExitFlow lives for the whole
    // process.
    flow.spawn_blocking([&flow] { run_exit_sequence(flow); });
}

void run_exit_sequence(ExitFlow& flow) {
    // The total is 1.25 s before the loop is asked to end, then 3 s more, then up to
    // file_write_limit for file replacements, then the immediate exit.
    sleep_for(flow.clock, exit_fallback_delay);
    clean_up_and_exit(flow.app, flow.modules);
    sleep_for(flow.clock, exit_backstop_delay);
    static_cast<void>(wait_for_file_replacements(file_write_limit));
    flow.immediate_exit.exit_now(0);
}

} // namespace pebblewick
