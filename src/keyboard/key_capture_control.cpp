#include "keyboard/key_capture_control.hpp"

#include "keyboard/capture_thread.hpp"

#include <utility>

namespace pebblewick::keyboard {
namespace {

// Called with the thread-state lock held.
void retire_running_thread(Keyboard& keyboard, std::shared_ptr<platform::KeyCaptureWaker>& running) {
    keyboard.threads.generation.fetch_add(1);
    if (const auto waker = std::exchange(running, nullptr)) {
        if (const auto posted = waker->post_quit(); !posted.ok()) {
            keyboard.diagnostics.write_line("Could not stop game keyboard thread: " + posted.error().text);
        }
    }
}

} // namespace

Result<void> start_key_capture(Keyboard& keyboard) {
    auto keys = controls::current_controls(keyboard.controls);
    if (!keys.ok()) {
        return keys.error();
    }
    std::uint64_t generation = 0;
    {
        // One hold for the stop of the old thread, the new generation and the flag: a stop on
        // another thread comes wholly before (and the new thread is current) or wholly after
        // (and clears the flag of a thread that will find itself stale).
        auto running = keyboard.threads.running_thread.lock();
        if (!running.ok()) {
            return error("Keyboard thread state unavailable");
        }
        retire_running_thread(keyboard, *running.value());
        generation = keyboard.threads.generation.load();
        keyboard.session.capturing.exchange(true);
    }
    auto started = ThreadGate::start(keyboard.threads.gate, keyboard.spawn_thread, capture_thread_name,
                                     [&keyboard, keys = std::move(keys).value(), generation] {
                                         run_capture_thread(keyboard, keys, generation);
                                     });
    if (!started.ok()) {
        const auto running = keyboard.threads.running_thread.lock();
        // A newer start owns the flag once the generation moved on.
        if (keyboard.threads.generation.load() == generation) {
            keyboard.session.capturing.exchange(false);
        }
    }
    return started;
}

void stop_key_capture(Keyboard& keyboard) {
    auto running = keyboard.threads.running_thread.lock();
    if (!running.ok()) {
        return;
    }
    retire_running_thread(keyboard, *running.value());
    keyboard.session.capturing.exchange(false);
}

bool wait_for_capture_threads(KeyboardThreadState& threads, std::chrono::milliseconds deadline) {
    return threads.gate->wait_until_done(deadline);
}

void close_capture_threads(KeyboardThreadState& threads, std::chrono::milliseconds patience,
                           const ThreadGate::OnSlow& on_slow) {
    threads.gate->close(patience, on_slow);
}

void refresh_key_grabs(Keyboard& keyboard) {
    const auto running = keyboard.threads.running_thread.lock();
    if (!running.ok() || !*running.value()) {
        return;
    }
    if (const auto posted = (*running.value())->post_wake(); !posted.ok()) {
        keyboard.diagnostics.write_line("Could not wake game keyboard thread: " + posted.error().text);
    }
}

} // namespace pebblewick::keyboard
