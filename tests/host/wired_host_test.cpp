/*
 * Drives the wired host on the fake platform through the fixture. `set_up_host` runs setup and the
 * controls load. `call` sends a page's command through the access table and the bridge, then
 * blocks for the answer. `run_next_task` releases one held blocking-pool task while it drains the
 * fake main thread. Every fake service writes its effects to `m_log`, which the tests read back as
 * strings. Background work starts only when a test releases it, so the count of waiting tasks
 * tells which step comes next, and several tests depend on that order. The parameterised suites
 * cover command registration, framework-style answers, the two exit paths and page reloads or
 * destruction.
 */
#include "controls_test_support.hpp"
#include "keyboard_test_support.hpp"
#include "overlay/overlay_status.hpp"
#include "overlay/overlay_worker.hpp"
#include "records/chat_state.hpp"
#include "records/control_state.hpp"
#include "records/drag_regions.hpp"
#include "records/local_session.hpp"
#include "records/network_state.hpp"
#include "wired_host_fixture.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace pebblewick {
namespace {

using platform::WindowEvent;
using platform::WindowEventKind;
using testing::Answer;
using testing::eventually;
using testing::key;
using testing::local_key;
using testing::WiredHostTest;

// Linear search that is true when `entry` occurs at least once; the tests use it where the
// position of a log line in `m_log` does not matter.
bool contains(const std::vector<std::string>& entries, const std::string& entry) {
    return std::ranges::find(entries, entry) != entries.end();
}

TEST_F(WiredHostTest, SetupRegistersTheRealRecordsAndTheOverlaysControl) {
    set_up_host();

    auto& state = m_runtime.state;
    // Each record type must be in the state after setup; `find` gives null for a type that was
    // never registered.
    EXPECT_NE(state.find<local_game::LocalSession>(), nullptr);
    EXPECT_NE(state.find<network::NetworkState>(), nullptr);
    EXPECT_NE(state.find<controls::ControlState>(), nullptr);
    EXPECT_NE(state.find<chat::ChatState>(), nullptr);
    ASSERT_NE(m_modules.overlay(), nullptr);
    // Compared by address, so the state's record and the overlay module's `control` must be one
    // object, not two equal copies.
    EXPECT_EQ(state.find<overlay::Control>().get(), &control());
}

// The drag hook runs from the setup step on: the overlay's regions are taken, and a press on one
// reaches no program below; the exit's stop removes the hook.
TEST_F(WiredHostTest, TheDragHookTakesThePagesRegionsUntilTheExit) {
    set_up_host();
    // Runs the overlay's first show, the task that `set_up_host` leaves waiting; the poll below
    // then waits for the drag hook thread to mark the regions available.
    run_next_task();
    const auto regions = m_runtime.state.find<drag::DragRegions>();
    ASSERT_TRUE(eventually([&regions] { return regions->available.load(); }));
    const auto answer = call("overlay", "overlay_drag_regions", R"({"regions":[["me",0,0,10,10]]})");
    EXPECT_EQ(answer.kind, Answer::Kind::resolved);
    // Reads back the first stored region; the press and release go to its stored left and top,
    // cast to the 32-bit coordinates the fake hook takes.
    const auto stored = regions->regions.lock().value()->front();
    EXPECT_FALSE(
        m_drag_hook->press(static_cast<std::int32_t>(stored.left), static_cast<std::int32_t>(stored.top)));
    EXPECT_FALSE(
        m_drag_hook->release(static_cast<std::int32_t>(stored.left), static_cast<std::int32_t>(stored.top)));

    // Termination stops the hook thread, after which the regions record must drop back to
    // unavailable.
    m_hooks.on_termination(m_app);
    EXPECT_TRUE(m_drag_hook->wait_until_closed());
    EXPECT_TRUE(eventually([&regions] { return !regions->available.load(); }));
}

TEST_F(WiredHostTest, SetupEndsWithTheFirstShowThatPutsTheOverlayUp) {
    set_up_host();

    // The state is already shown although no overlay window exists yet; the window only appears
    // when the single waiting task runs.
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::shown);
    ASSERT_EQ(m_pool.waiting(), 1U);
    run_next_task();

    ASSERT_NE(m_app.fake_window("overlay"), nullptr);
    EXPECT_TRUE(m_surface->mapped("overlay"));
    // The first tray menu entry carries the overlay status text, so it must read as showing once
    // the window is mapped.
    EXPECT_EQ(m_tray->menu().front()->text(), overlay::status::showing);
}

// Without the toggle hotkey no registration can succeed: the loaded bindings are kept and the
// status leaves "loading" for "unavailable", which lets the main page offer play.
TEST_F(WiredHostTest, SetupLoadsTheControlsFileBeforeTheFirstShow) {
    // The controls file is written before setup so the load task finds it; the folder was emptied
    // by the fixture's constructor.
    std::filesystem::create_directories(m_folder);
    std::ofstream(m_folder / "controls", std::ios::binary) << testing::wasd_file;
    ASSERT_TRUE(m_hooks.setup_app(m_app).ok());
    const auto controls = m_runtime.state.find<controls::ControlState>();
    // Setup is called directly rather than through `set_up_host`, so both of its tasks are still
    // held: the controls load first, then the first show.
    ASSERT_EQ(m_pool.waiting(), 2U);
    // The status stays loading until the load task has run.
    EXPECT_EQ(controls->shortcut_status.load(), controls::ShortcutStatus::loading);

    run_next_task();

    EXPECT_EQ(controls->shortcut_status.load(), controls::ShortcutStatus::registered);
    const auto keys = controls::current_controls(*controls);
    ASSERT_TRUE(keys.ok());
    EXPECT_EQ(keys.value(), testing::wasd_settings().keys);
    // Alt+Shift+F12 on the main window.
    EXPECT_EQ(m_hotkey->grabbed(), (platform::HotkeyChord{.modifiers = 5, .virtual_key = 0x7B}));
    // Only the first show is left and it has not run, so no overlay window exists yet.
    EXPECT_EQ(m_pool.waiting(), 1U);
    EXPECT_FALSE(m_app.fake_window("overlay"));
}

// One row per command; `description` becomes the test name and `built` is whether the command must
// be registered.
struct CommandCase {
    std::string description;
    std::string command;
    bool built;
};

class WiredCommandsTest : public WiredHostTest, public ::testing::WithParamInterface<CommandCase> {};

// Every command the access table opens is registered exactly when its module is built, so no
// page call of a built module ends in "not found".
TEST_P(WiredCommandsTest, IsRegisteredWhenItsModuleIsBuilt) {
    set_up_host();
    // `find` yields null for a name that was never registered, so the comparison checks
    // registration in both directions.
    EXPECT_EQ(m_runtime.commands.find(GetParam().command) != nullptr, GetParam().built);
}

// The descriptions differ from the plugin command names because test names may not contain
// characters such as ':' or '|'.
INSTANTIATE_TEST_SUITE_P(Setup, WiredCommandsTest,
                         ::testing::ValuesIn(std::vector<CommandCase>{
                             {"local_start", "local_start", true},
                             {"local_control", "local_control", true},
                             {"local_available", "local_available", true},
                             {"local_overlay_status", "local_overlay_status", true},
                             {"network_publish", "network_publish", true},
                             {"network_read", "network_read", true},
                             {"network_bounds", "network_bounds", true},
                             {"overlay_drag_regions", "overlay_drag_regions", true},
                             {"overlay_place", "overlay_place", true},
                             {"overlay_reduced_effects", "overlay_reduced_effects", true},
                             {"preview_reduced_effects", "preview_reduced_effects", true},
                             {"overlay_renderer_failed", "overlay_renderer_failed", true},
                             {"event_listen", "plugin:event|listen", true},
                             {"event_unlisten", "plugin:event|unlisten", true},
                             {"deep_link_get_current", "plugin:deep-link|get_current", true},
                             {"window_close", "plugin:window|close", true},
                             {"controls", "local_controls", true},
                             {"controls_apply", "local_set_controls", true},
                             {"exit_request", "app_request_exit", true},
                             {"exit", "app_exit", true},
                             {"chat_open", "chat_open", true},
                             {"chat_update", "chat_update", true},
                             {"chat_close", "chat_close", true},
                             {"credential_read", "credential_read", true},
                             {"credential_write", "credential_write", true},
                             {"focus_read", "focus_read", true},
                             {"focus_set", "focus_set", true},
                             {"invite_publish", "invite_publish", true},
                         }),
                         [](const auto& row) { return row.param.description; });

// `links` are start links handed to the fake app before the call, `answer` is the expected JSON
// text and `effects` is the whole log the call must leave.
struct FrameworkCallCase {
    std::string description;
    std::string label;
    std::string command;
    std::vector<std::string> links;
    Answer::Kind kind;
    std::string answer;
    std::vector<std::string> effects;
};

class FrameworkCallTest : public WiredHostTest, public ::testing::WithParamInterface<FrameworkCallCase> {};

TEST_P(FrameworkCallTest, AnswersAsTheFrameworkDoes) {
    const auto& c = GetParam();
    set_up_host();
    // Each link goes to the fake deep-link store with a callback that does nothing.
    for (const auto& link : c.links) {
        m_app.deep_links().replace(link, [] {});
    }

    // Every row calls with empty arguments, so the outcome depends only on the label, the command
    // and the links.
    const auto answer = call(c.label, c.command, "{}");

    EXPECT_EQ(answer.kind, c.kind);
    EXPECT_EQ(answer.json, c.answer);
    // The whole log is compared; `set_up_host` cleared it, so any extra emission or window action
    // fails the row.
    EXPECT_EQ(m_log.entries(), c.effects);
}

// The rejected rows ask from the overlay page; the refusal comes back as a JSON string naming the
// command.
INSTANTIATE_TEST_SUITE_P(Framework, FrameworkCallTest,
                         ::testing::ValuesIn(std::vector<FrameworkCallCase>{
                             {"no_start_link_answers_null",
                              "main",
                              "plugin:deep-link|get_current",
                              {},
                              Answer::Kind::resolved,
                              "null",
                              {}},
                             {"start_link_answers_the_list",
                              "main",
                              "plugin:deep-link|get_current",
                              {"pebblewick://join/AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_AbCdE"},
                              Answer::Kind::resolved,
                              R"(["pebblewick://join/AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_AbCdE"])",
                              {}},
                             {"deep_links_are_main_only",
                              "overlay",
                              "plugin:deep-link|get_current",
                              {},
                              Answer::Kind::rejected,
                              R"("Command plugin:deep-link|get_current not allowed by ACL")",
                              {}},
                             {"close_asks_main_to_close",
                              "main",
                              "plugin:window|close",
                              {},
                              Answer::Kind::resolved,
                              "null",
                              {"window main close"}},
                             {"close_is_main_only",
                              "overlay",
                              "plugin:window|close",
                              {},
                              Answer::Kind::rejected,
                              R"("Command plugin:window|close not allowed by ACL")",
                              {}},
                         }),
                         [](const auto& row) { return row.param.description; });

// Every module's events go through the bridge, which hands them only to pages that listen.
TEST_F(WiredHostTest, ModulesEventsReachOnlyTheWindowsThatListen) {
    set_up_host();
    // Counts exact matches, so the value is the number of deliveries to main, not merely whether
    // one happened.
    const auto sent_to_main = [this] {
        return std::ranges::count(m_log.entries(), std::string("emit main local-reset false"));
    };

    // Without a listener the status report must reach main zero times.
    ASSERT_EQ(call("overlay", "local_overlay_status", R"({"ready":false})").kind, Answer::Kind::resolved);
    EXPECT_EQ(sent_to_main(), 0);

    listen("main", "local-reset");
    // After main subscribes, the same call must produce exactly one delivery.
    ASSERT_EQ(call("overlay", "local_overlay_status", R"({"ready":false})").kind, Answer::Kind::resolved);
    EXPECT_EQ(sent_to_main(), 1);
}

TEST_F(WiredHostTest, ClosingMainHidesItAndKeepsTheProgram) {
    set_up_host();

    WindowEvent close(WindowEventKind::close_requested);
    m_hooks.handle_window_event(m_app, *m_app.window("main"), close);

    // The close request is vetoed: main is hidden, and with no exit code set the program keeps
    // running.
    EXPECT_TRUE(close.close_prevented());
    EXPECT_FALSE(m_app.fake_window("main")->visible());
    EXPECT_FALSE(m_app.exit_code().has_value());
}

TEST_F(WiredHostTest, MainLosingTheForegroundStopsPlayThroughTheLocalHook) {
    set_up_host();
    listen("overlay", "local-input");
    const auto session = m_runtime.state.find<local_game::LocalSession>();
    session->playing = true;
    // Main loses focus to a window outside the host, and the log is cleared so the check sees only
    // what the focus event causes.
    m_app.set_foreground("elsewhere");
    m_log.clear();

    send("main", WindowEvent::focus_changed(false));

    EXPECT_FALSE(session->playing.load());
    EXPECT_TRUE(contains(m_log.entries(), R"(emit overlay local-input "stop")"));
    EXPECT_FALSE(m_app.exit_code().has_value());
}

// The load grabbed the default shortcut on the main window; its presses start and stop play.
TEST_F(WiredHostTest, TheToggleHotkeyStartsAndStopsPlay) {
    set_up_host();
    const auto session = m_runtime.state.find<local_game::LocalSession>();
    // The default toggle chord that the controls load grabbed during setup.
    const platform::HotkeyChord ctrl_shift_g{.modifiers = 6, .virtual_key = 0x47};
    ASSERT_EQ(m_hotkey->grabbed(), ctrl_shift_g);

    m_hotkey->press(ctrl_shift_g);
    EXPECT_TRUE(session->capturing.load());
    // A second press without `let_go` counts as the same hold, so capture stays on.
    m_hotkey->press(ctrl_shift_g);
    EXPECT_TRUE(session->capturing.load()) << "holding the keys is one press";
    m_hotkey->let_go();
    // After the keys are let go, this press is a new one and toggles play off.
    m_hotkey->press(ctrl_shift_g);

    EXPECT_FALSE(session->play_active());
}

TEST_F(WiredHostTest, ControlsCommandsAnswerTheMainPage) {
    set_up_host();
    listen("main", "local-controls-changed");

    // The apply waits on the blocking pool behind the overlay's first show.
    auto applied = std::async(std::launch::async, [this] {
        return call("main", "local_set_controls",
                    R"({"keys":["KeyW","KeyA","KeyS","KeyD","KeyJ","KeyK"],"toggle":"Alt+Shift+F12"})");
    });
    // Busy-waits until the apply task is queued behind the first show, so the two `run_next_task`
    // calls run them in that order.
    while (m_pool.waiting() < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    run_next_task();
    run_next_task();
    ASSERT_EQ(applied.get().kind, Answer::Kind::resolved);
    const auto read = call("main", "local_controls", "{}");

    ASSERT_EQ(read.kind, Answer::Kind::resolved);
    // The read answers the six keys with the toggle appended, giving seven entries, followed by
    // the shortcut status.
    EXPECT_EQ(read.json, R"([["KeyW","KeyA","KeyS","KeyD","KeyJ","KeyK","Alt+Shift+F12"],"registered"])");
    EXPECT_EQ(m_hotkey->grabbed(), (platform::HotkeyChord{.modifiers = 5, .virtual_key = 0x7B}));
    // The change event must carry the same JSON text that the read answers.
    EXPECT_TRUE(contains(m_log.entries(), "emit main local-controls-changed " + read.json));
}

TEST_F(WiredHostTest, LocalStartCapturesTheKeysThatPlayThenTakes) {
    set_up_host();
    // Runs the first show so that the overlay window exists before it is shown and reports ready.
    run_next_task();
    ASSERT_TRUE(m_app.window("overlay")->show().ok());
    listen("main", "local-play");
    listen("main", "local-key");
    ASSERT_EQ(call("overlay", "local_overlay_status", R"({"ready":true})").kind, Answer::Kind::resolved);

    const auto started = call("main", "local_start", "{}");
    ASSERT_EQ(started.kind, Answer::Kind::resolved) << started.json;
    ASSERT_TRUE(eventually([this] { return contains(m_log.entries(), "emit main local-play null"); }));
    // A play control with sequence 1 is what makes key capture grab the keyboard.
    ASSERT_EQ(call("main", "local_control", R"({"kind":"play","seq":1,"movement":{"x":0,"y":0}})").kind,
              Answer::Kind::resolved);
    ASSERT_TRUE(eventually([this] { return !m_key_capture->grabs().empty(); }));
    // The fake answers false for this key, and the key then shows up in the log as a local-key
    // emission to main.
    EXPECT_FALSE(m_key_capture->type(key("ArrowLeft", true)));
    EXPECT_TRUE(eventually([this] { return contains(m_log.entries(), local_key("ArrowLeft", true)); }));

    // Switching to work with sequence 2 must close every grab and clear the capturing flag.
    ASSERT_EQ(call("main", "local_control", R"({"kind":"work","seq":2,"movement":{"x":0,"y":0}})").kind,
              Answer::Kind::resolved);
    EXPECT_TRUE(m_key_capture->wait_until_all_closed());
    EXPECT_FALSE(m_runtime.state.find<local_game::LocalSession>()->capturing.load());
}

// A capture thread slow to start once found itself current only as the host was let go of, and
// reported "local-play" through the event bridge the runtime had already freed: its stop came only
// with the modules' parts, which live on while anything keeps the overlay's Control (the runtime's
// records, past the bridge; the drag hook too, once a press had it look Control up). The press here
// keeps that window open for as long as the test needs.
TEST_F(WiredHostTest, LettingGoOfTheHostEndsItsThreadsBeforeWhatTheyUse) {
    set_up_host();
    run_next_task();
    ASSERT_TRUE(m_app.window("overlay")->show().ok());
    listen("main", "local-play");
    ASSERT_EQ(call("overlay", "local_overlay_status", R"({"ready":true})").kind, Answer::Kind::resolved);
    const auto regions = m_runtime.state.find<drag::DragRegions>();
    ASSERT_TRUE(eventually([&regions] { return regions->available.load(); }));
    // The press has the drag hook look up the overlay's Control, so the hook keeps it alive.
    EXPECT_TRUE(m_drag_hook->press(0, 0));
    EXPECT_TRUE(m_drag_hook->release(0, 0));
    // Holds the capture thread's open, so `local_start` leaves a thread that has not yet reported.
    m_key_capture->hold_opens();
    ASSERT_EQ(call("main", "local_start", "{}").kind, Answer::Kind::resolved);
    ASSERT_TRUE(m_key_capture->wait_until_open_held());

    const auto session = m_runtime.state.find<local_game::LocalSession>();
    std::atomic<bool> host_gone{false};
    // Released on another thread because the host's destruction waits for the capture thread, and
    // that thread is parked until this thread releases it.
    std::thread letting_go([this, &host_gone] {
        m_host.reset();
        host_gone.store(true);
    });
    // Polls until either the host is gone or the capture has stopped; the snapshot below records
    // which happened first.
    const bool settled = eventually([&] { return host_gone.load() || !session->capturing.load(); });
    const bool gone_before_its_threads = host_gone.load();
    // The fake keyboard goes with the host: it is touched only while the host waits for the thread.
    if (!gone_before_its_threads) {
        m_key_capture->release_opens();
    }
    letting_go.join();

    ASSERT_TRUE(settled) << "the capture was neither stopped nor the host let go of";
    EXPECT_FALSE(gone_before_its_threads) << "the host went while its capture thread was still to run";
    EXPECT_FALSE(regions->available.load()) << "the drag hook thread outlived the host";
    // The held thread must be stopped before it reports, so main never hears local-play.
    EXPECT_FALSE(contains(m_log.entries(), "emit main local-play null"));
}

TEST_F(WiredHostTest, DestroyingTheOverlayKeepsTheProgramAndAsksForAHiddenOverlay) {
    set_up_host();
    run_next_task();

    // The overlay must be shown before it is destroyed, so the destroy event meets a live window.
    send("overlay", WindowEvent(WindowEventKind::destroyed));

    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::hidden);
    // The one waiting task is the worker asked to bring the overlay to hidden.
    EXPECT_EQ(m_pool.waiting(), 1U);
    EXPECT_FALSE(m_app.exit_code().has_value());
}

struct ExitCase {
    std::string description;
    // Takes the base fixture because the rows are built outside the class; each trigger casts to
    // reach the exit helpers.
    std::function<void(WiredHostTest&)> trigger;
};

class WiredExitTest : public WiredHostTest, public ::testing::WithParamInterface<ExitCase> {
  public:
    // Public so that the row lambdas, which sit outside the class, can reach the fixture's
    // protected members through these helpers.
    void destroy_main() { send("main", WindowEvent(WindowEventKind::destroyed)); }
    void terminate() { m_hooks.on_termination(m_app); }
};

// Both ends run the same clean-up: drag regions cleared, overlay Exiting, play stopped (which the
// overlay and the main page hear), and only then the exit with 0.
TEST_P(WiredExitTest, CleansUpThenExitsWithZero) {
    set_up_host();
    listen("overlay", "local-input");
    listen("main", "local-reset");
    {
        auto regions = m_runtime.state.find<drag::DragRegions>()->regions.lock();
        ASSERT_TRUE(regions.ok());
        // A region is added and both play flags are set, so the clean-up has something visible to
        // undo.
        regions.value()->push_back(drag::DragRegion{.id = "host", .right = 10, .bottom = 10});
    }
    const auto session = m_runtime.state.find<local_game::LocalSession>();
    session->playing = true;
    session->capturing = true;
    m_log.clear();

    GetParam().trigger(static_cast<WiredExitTest&>(*this));

    auto regions = m_runtime.state.find<drag::DragRegions>()->regions.lock();
    ASSERT_TRUE(regions.ok());
    EXPECT_TRUE(regions.value()->empty());
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::exiting);
    EXPECT_FALSE(session->playing.load() || session->capturing.load());
    const auto entries = m_log.entries();
    const std::vector<std::string> tail{R"(emit overlay local-input "stop")", "emit main local-reset false",
                                        "exit 0"};
    // Checks the last three log lines in order, so the exit with 0 must come after both stop
    // emissions.
    ASSERT_GE(entries.size(), tail.size());
    EXPECT_TRUE(
        std::equal(tail.begin(), tail.end(), entries.end() - static_cast<std::ptrdiff_t>(tail.size())));
    EXPECT_EQ(m_app.exit_code(), 0);

    // Exiting is terminal: a later show request changes nothing and starts no worker.
    const auto waiting = m_pool.waiting();
    // A show request sent after the exit must leave the state and the pool's waiting count as they
    // were.
    overlay::request_overlay_visibility(*m_modules.overlay(), overlay::Visibility::shown);
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::exiting);
    EXPECT_EQ(m_pool.waiting(), waiting);
}

INSTANTIATE_TEST_SUITE_P(Exit, WiredExitTest,
                         ::testing::ValuesIn(std::vector<ExitCase>{
                             {"main_window_destroyed",
                              [](WiredHostTest& test) { static_cast<WiredExitTest&>(test).destroy_main(); }},
                             {"termination_signal",
                              [](WiredHostTest& test) { static_cast<WiredExitTest&>(test).terminate(); }},
                         }),
                         [](const auto& row) { return row.param.description; });

// `network_reset` is whether the network text must be back to its initial value after the page
// event.
struct PageCase {
    std::string description;
    std::string label;
    WindowEventKind kind;
    bool network_reset;
};

class PageLifecycleTest : public WiredHostTest, public ::testing::WithParamInterface<PageCase> {};

// A page that is gone hears nothing more (its successor subscribes anew); a main page loading
// anew also leaves the room its predecessor was in.
TEST_P(PageLifecycleTest, ForgetsTheListenersOfAGonePage) {
    const auto& c = GetParam();
    set_up_host();
    // Both pages listen to a probe event, so the later emission shows which listener the page
    // event dropped.
    for (const auto* label : {"main", "overlay"}) {
        listen(label, "probe");
    }
    {
        auto text = m_runtime.state.find<network::NetworkState>()->text.lock();
        ASSERT_TRUE(text.ok());
        *text.value() = R"({"mode":"offline","snapshot":null})";
    }
    // `send` needs the overlay window to exist, so the first show runs when the window has not
    // been created yet.
    if (c.label == "overlay" && !m_app.window("overlay")) {
        run_next_task();
    }

    send(c.label, WindowEvent(c.kind));
    m_log.clear();
    for (const auto* label : {"main", "overlay"}) {
        // Emits the probe to both labels directly through the runtime's event bridge, bypassing
        // any module.
        EXPECT_TRUE(m_runtime.events->emit(std::string(label), "probe", "null").ok());
    }

    const auto entries = m_log.entries();
    for (const std::string label : {"main", "overlay"}) {
        SCOPED_TRACE(label);
        // Only the page that reloaded or was destroyed misses the probe; the other page still
        // hears it.
        EXPECT_EQ(contains(entries, "emit " + label + " probe null"), label != c.label);
    }
    auto text = m_runtime.state.find<network::NetworkState>()->text.lock();
    ASSERT_TRUE(text.ok());
    // Only the main page loading anew resets the network text; both overlay cases leave it
    // unchanged.
    EXPECT_EQ(*text.value() == network::initial_network_text, c.network_reset);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageLifecycleTest,
                         ::testing::ValuesIn(std::vector<PageCase>{
                             {"main_page_loads_anew", "main", WindowEventKind::page_load_started, true},
                             {"overlay_page_loads_anew", "overlay", WindowEventKind::page_load_started,
                              false},
                             {"overlay_window_destroyed", "overlay", WindowEventKind::destroyed, false},
                         }),
                         [](const auto& row) { return row.param.description; });

} // namespace
} // namespace pebblewick
