/*
 * Runs the character-drag hook on its own thread. run_drag_thread opens the hook and makes the
 * thread stoppable, then HookRun pumps pointer events through decide_drag until a quit or an
 * error. Each decision is stored as the new hook state and answered to the desktop, and any drag
 * event goes to the overlay as JSON. stop_drag_thread and the thread share DragThreadState under
 * its mutex: the stop flag keeps a late thread from running, and the waker lets a stop end a
 * running one.
 */
#include "drag/drag_hook_thread.hpp"

#include "drag/decide_drag.hpp"
#include "records/control.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace pebblewick::drag {
namespace {

std::string phase_text(DragPhase phase) {
    switch (phase) {
    case DragPhase::start:
        return "start";
    case DragPhase::move:
        return "move";
    case DragPhase::end:
        return "end";
    }
    // Covers values outside the three enumerators, which the switch does not handle.
    return "end";
}

class HookRun {
  public:
    HookRun(DragHookParts& parts, platform::DragHookSession& session)
        : m_parts(parts), m_session(session), m_hook{.drag = std::nullopt, .last_move = parts.clock.now()} {}

    Result<void> pump() {
        while (true) {
            auto event = m_session.wait();
            if (!event.ok()) {
                return event.error();
            }
            // A quit ends the loop with success, and a failure to wait or answer ends it with that
            // error.
            if (std::holds_alternative<platform::DragHookQuit>(event.value())) {
                return {};
            }
            if (auto handled = handle(std::get<platform::PointerRecord>(event.value())); !handled.ok()) {
                return handled;
            }
        }
    }

  private:
    Result<void> handle(const platform::PointerRecord& pointer) {
        const auto decision = decide(pointer);
        m_hook = decision.next;
        // The desktop's pointer stands still until the answer: it goes before anything slower.
        if (pointer.action != platform::PointerAction::move) {
            if (auto answered = m_session.answer(decision.swallow); !answered.ok()) {
                return answered;
            }
        }
        if (decision.event) {
            report(*decision.event);
        }
        return {};
    }

    DragDecision decide(const platform::PointerRecord& pointer) {
        // try_lock never waits. When the list is held elsewhere or poisoned, regions is null and
        // dragging is not allowed for this event.
        auto list = m_parts.regions.regions.try_lock();
        const bool held = list.ok() && list.value().has_value();
        const std::vector<DragRegion>* regions = held ? &**list.value() : nullptr;
        const bool allowed = held && dragging_allowed();
        return decide_drag(m_hook, DragInputs{
                                       .pointer = pointer,
                                       .regions = regions,
                                       .allowed = allowed,
                                       .now = m_parts.clock.now(),
                                   });
    }

    // Each flag once, in this order. The overlay that is not wanted on screen has no characters
    // the user could mean to pick up, whatever regions reached the host before it went.
    bool dragging_allowed() {
        if (m_parts.session.playing.load() || m_parts.session.capturing.load()) {
            return false;
        }
        const auto* control = overlay_control();
        if (control != nullptr && control->focus_mode.load()) {
            return false;
        }
        if (m_parts.chat.is_open.load()) {
            return false;
        }
        // With Control not yet registered the overlay does not count as shown, so nothing may be
        // dragged.
        return control != nullptr && control->overlay_state.load() == overlay::OverlayState::shown;
    }

    // Control is registered after the thread starts; it is looked up until found and kept then.
    const overlay::Control* overlay_control() {
        if (!m_control) {
            // A failed lookup is tried again on the next event. Once found, the shared_ptr keeps
            // Control for the rest of the run.
            m_control = m_parts.state.try_find<overlay::Control>();
        }
        return m_control.get();
    }

    void report(const DragEvent& event) {
        // The payload is [id, dx, dy, phase], for example ["a", 5, 5, "move"].
        const auto payload = nlohmann::json::array(
            {std::string(event.id.view()), event.dx, event.dy, phase_text(event.phase)});
        if (auto sent = m_parts.events.emit("overlay", "character-drag", payload.dump()); !sent.ok()) {
            m_parts.diagnostics.write_line("Could not deliver character drag: " + sent.error().text);
            // The drag under way is cancelled at the next pointer event, its region being gone.
            clear_drag_regions(m_parts.regions);
        }
    }

    DragHookParts& m_parts;
    platform::DragHookSession& m_session;
    DragHookState m_hook;
    std::shared_ptr<overlay::Control> m_control;
};

// Records the thread's waker for the stop, unless a stop came first.
bool become_stoppable(DragThreadState& thread, std::shared_ptr<platform::DragHookWaker> waker) {
    const std::lock_guard lock(thread.mutex);
    // Checked and set under the mutex stop_drag_thread takes, so either the stop finds the waker
    // or the thread sees the stop.
    if (thread.stop_requested) {
        return false;
    }
    thread.running = std::move(waker);
    return true;
}

Result<void> run_hook_loop(DragHookParts& parts, platform::DragHookSession& session) {
    // Set before the stop check; run_drag_thread clears it again on every way out.
    parts.regions.available.store(true);
    if (!become_stoppable(parts.thread, session.waker())) {
        return {};
    }
    HookRun run(parts, session);
    return run.pump();
}

void run_drag_thread(DragHookParts& parts) {
    auto opened = parts.hook.open();
    std::unique_ptr<platform::DragHookSession> session;
    Result<void> outcome;
    if (opened.ok()) {
        session = std::move(opened).value();
        outcome = run_hook_loop(parts, *session);
    } else {
        outcome = opened.error();
    }
    if (!outcome.ok()) {
        parts.diagnostics.write_line("Character drag unavailable: " + outcome.error().text);
    }
    {
        const std::lock_guard lock(parts.thread.mutex);
        // Cleared before the session goes, so a later stop finds no waker and posts nothing.
        parts.thread.running.reset();
    }
    session.reset();
    // From here on overlay_drag_regions turns down lists that are not empty.
    parts.regions.available.store(false);
}

} // namespace

Result<void> spawn_drag_thread(DragHookParts& parts) {
    return ThreadGate::start(parts.thread.gate, parts.spawn_thread, drag_thread_name,
                             [&parts] { run_drag_thread(parts); });
}

void stop_drag_thread(DragHookParts& parts) {
    std::shared_ptr<platform::DragHookWaker> running;
    {
        const std::lock_guard lock(parts.thread.mutex);
        parts.thread.stop_requested = true;
        // Taking the waker out means a second stop finds none and posts no second quit. The post
        // itself happens outside the lock.
        running = std::exchange(parts.thread.running, nullptr);
    }
    if (!running) {
        return;
    }
    if (auto posted = running->post_quit(); !posted.ok()) {
        parts.diagnostics.write_line("Could not stop character drag: " + posted.error().text);
    }
}

bool wait_for_drag_thread(DragThreadState& thread, std::chrono::milliseconds deadline) {
    return thread.gate->wait_until_done(deadline);
}

void close_drag_thread(DragThreadState& thread, std::chrono::milliseconds patience,
                       const ThreadGate::OnSlow& on_slow) {
    thread.gate->close(patience, on_slow);
}

} // namespace pebblewick::drag
