/*
 * Drives apply_controls, the local controls commands and the toggle registration against a fake
 * application, clock, hotkey and log, with a real controls file in a test folder. The fixture
 * creates the main window, watches the hotkey on it and clears the log; loaded() then sets the
 * shortcut status and grab that a load of the defaults would leave. Each test arranges its
 * failures (a combination held elsewhere, a folder in the file's place, a poisoned lock, a play or
 * capture in progress) before one apply or command. It then checks the returned code, the shortcut
 * status, the "emit " log entries, the grabbed chord, the stored settings and the file together.
 */
#include "app/window_entries.hpp"
#include "controls/apply_controls.hpp"
#include "controls/controls_commands.hpp"
#include "controls/controls_file.hpp"
#include "controls/controls_snapshot.hpp"
#include "controls/toggle_hotkey.hpp"
#include "controls_test_support.hpp"
#include "platform/fake/fake_application.hpp"
#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_global_hotkey.hpp"
#include "platform/fake/fake_log.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pebblewick::controls {
namespace {

using platform::HotkeyChord;
using testing::ControlsPlace;
using testing::wasd_settings;

// The chord the fake hotkey reports once "Ctrl+Shift+KeyG", the default toggle, is registered;
// tests compare m_hotkey.grabbed() against it.
constexpr HotkeyChord ctrl_shift_g{.modifiers = 6, .virtual_key = 0x47};
// The chord behind "Alt+Shift+F5", the toggle used wherever a test changes the toggle; holding it
// elsewhere makes that registration fail.
constexpr HotkeyChord alt_shift_f5{.modifiers = 5, .virtual_key = 0x74};

// Builds the exact log line the fake records for a local-controls-changed emit to the main window:
// one JSON array of the keys in order followed by the toggle, then the status text, e.g. the
// defaults give [[..."KeyX","Ctrl+Shift+KeyG"],"registered"].
std::string event_of(const ControlSettings& settings, ShortcutStatus status) {
    nlohmann::json fields = nlohmann::json::array();
    for (const auto& key : settings.keys) {
        fields.push_back(key);
    }
    fields.push_back(settings.toggle);
    return "emit main local-controls-changed " + nlohmann::json::array({fields, status_text(status)}).dump();
}

// Binary mode, so line endings are compared byte for byte with controls_file_text.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The guard is still alive when the exception leaves the try block; the tests then expect later
// locks of this Guarded to fail with CONTROLS_UNAVAILABLE. The exception itself is swallowed.
template <typename T> void poison(Guarded<T>& guarded) {
    try {
        auto held = guarded.lock();
        throw std::runtime_error("failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
}

// The controls on the fake platform with the real registration, change event and file: the
// fake hotkey answers as X does, so the test sees which combination the desktop holds for us.
class ControlsApplyTest : public testing::ControlsFolderTest {
  protected:
    // value() throws if the main window cannot be created, failing the fixture; the watch with an
    // empty callback gives later grabs a window to belong to.
    ControlsApplyTest() {
        for (const auto& entry : window_entries()) {
            if (entry.label == "main") {
                m_main = m_app.create_window(entry).value();
            }
        }
        EXPECT_TRUE(m_hotkey.watch(*m_main, [] {}).ok());
        // The setup's own entries are cleared so entries_starting sees only what the test causes.
        m_log.clear();
    }

    // The state after a load of the defaults with the given outcome.
    void loaded(ShortcutStatus status) {
        // Only a registered load holds a grab, which is why grab_calls() reads 1 after
        // loaded(registered) and nothing is grabbed after loaded(unavailable).
        if (status == ShortcutStatus::registered) {
            ASSERT_TRUE(m_hotkey.grab(*m_main, ctrl_shift_g).ok());
        }
        m_state.shortcut_status.store(status);
    }

    [[nodiscard]] std::vector<std::string> entries_starting(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const auto& entry : m_log.entries()) {
            if (entry.starts_with(prefix)) {
                found.push_back(entry);
            }
        }
        return found;
    }

    // A failed lock yields a default-constructed ControlSettings, so comparing it with real
    // settings then fails instead of crashing.
    [[nodiscard]] ControlSettings stored() {
        auto settings = m_state.settings.lock();
        return settings.ok() ? *settings.value() : ControlSettings{};
    }

    fake::FakeLog m_log;
    fake::FakeApplication m_app{m_log};
    std::shared_ptr<platform::Window> m_main;
    fake::FakeClock m_clock;
    fake::FakeGlobalHotkey m_hotkey{m_log};
    ToggleHotkey m_toggle_hotkey{.app = m_app, .clock = m_clock, .hotkey = m_hotkey};
    ControlState m_state;
    local_game::LocalSession m_session;
    std::optional<std::function<void()>> m_spawned;
    // When false, spawn_blocking drops each task unrun, as a blocking pool that never gets to the
    // apply.
    bool m_run_spawned = true;
    // stop_local_play is only logged as "stop play", so the capture tests can count the stops;
    // every other neighbour is the real function, and the preference folder always resolves to the
    // test folder.
    Controls m_controls{
        .app = m_app,
        .events = m_app.events(),
        .state = m_state,
        .session = m_session,
        .spawn_blocking =
            [this](std::function<void()> task) {
                // Tasks run inline on the calling thread, so the apply's outcome is in place when
                // a command returns.
                if (m_run_spawned) {
                    task();
                }
            },
        .preference_folder = [this]() -> Result<std::filesystem::path> { return m_folder; },
        .neighbours =
            {
                .register_toggle_shortcut =
                    [this](std::string_view toggle) {
                        return register_toggle_shortcut(m_toggle_hotkey, toggle);
                    },
                .withdraw_toggle_shortcut = [this] { withdraw_toggle_shortcut(m_toggle_hotkey); },
                .emit_controls_changed = [this] { emit_controls_changed(m_controls); },
                .stop_local_play = [this] { m_log.record("stop play"); },
            },
    };
};

// Whether the wanted toggle equals the default one, and whether a step succeeds or fails.
enum class Toggle { same, changed };
enum class Outcome { ok, fails };

// One apply scenario: the status before it, which of the three steps fails (registering the wanted
// toggle, taking back the old one, saving the file), and the expected code (none on success),
// final status, event and grabbed chord.
struct ApplyCase {
    std::string description;
    ShortcutStatus old_status;
    Toggle toggle;
    Outcome registration;
    Outcome restore;
    Outcome save;
    std::optional<std::string> code;
    ShortcutStatus status;
    // The settings the one event carries, when one is sent.
    std::optional<std::pair<bool, ShortcutStatus>> event;
    // nullopt means the test expects nothing to be grabbed.
    std::optional<HotkeyChord> grabbed;
};

constexpr auto registered = ShortcutStatus::registered;
constexpr auto unavailable = ShortcutStatus::unavailable;
constexpr auto ok = Outcome::ok;
constexpr auto fails = Outcome::fails;
// The event carries the new settings (true) or the old ones.
constexpr std::pair<bool, ShortcutStatus> new_registered{true, registered};
constexpr std::pair<bool, ShortcutStatus> old_registered{false, registered};
constexpr std::pair<bool, ShortcutStatus> old_unavailable{false, unavailable};

// Across these rows an event is missing exactly where the apply fails without ever grabbing a new
// combination and the status ends as it began. For example, "new_toggle_in_use_and_old_lost": the
// old chord is let go, the new one is held elsewhere, and so is the old one when taken back; the
// status drops to unavailable and the page hears the old settings with "unavailable".
std::vector<ApplyCase> apply_cases() {
    return {
        {"same_toggle_registered_is_not_registered_again", registered, Toggle::same, ok, ok, ok, std::nullopt,
         registered, new_registered, ctrl_shift_g},
        {"new_toggle_registered", registered, Toggle::changed, ok, ok, ok, std::nullopt, registered,
         new_registered, alt_shift_f5},
        {"new_toggle_in_use_restores_the_old", registered, Toggle::changed, fails, ok, ok, "SHORTCUT_IN_USE",
         registered, std::nullopt, ctrl_shift_g},
        {"new_toggle_in_use_and_old_lost", registered, Toggle::changed, fails, fails, ok, "SHORTCUT_IN_USE",
         unavailable, old_unavailable, std::nullopt},
        {"save_fails_after_new_toggle_restores_the_old", registered, Toggle::changed, ok, ok, fails,
         "SAVE_FAILED", registered, old_registered, ctrl_shift_g},
        {"save_fails_after_new_toggle_and_old_lost", registered, Toggle::changed, ok, fails, fails,
         "SAVE_FAILED", unavailable, old_unavailable, std::nullopt},
        {"save_fails_with_same_toggle_changes_nothing", registered, Toggle::same, ok, ok, fails,
         "SAVE_FAILED", registered, std::nullopt, ctrl_shift_g},
        {"same_toggle_unavailable_is_retried", unavailable, Toggle::same, ok, ok, ok, std::nullopt,
         registered, new_registered, ctrl_shift_g},
        {"same_toggle_unavailable_still_in_use", unavailable, Toggle::same, fails, ok, ok, "SHORTCUT_IN_USE",
         unavailable, std::nullopt, std::nullopt},
        {"new_toggle_from_unavailable", unavailable, Toggle::changed, ok, ok, ok, std::nullopt, registered,
         new_registered, alt_shift_f5},
        {"new_toggle_in_use_from_unavailable", unavailable, Toggle::changed, fails, ok, ok, "SHORTCUT_IN_USE",
         unavailable, std::nullopt, std::nullopt},
        // The status goes back to "unavailable", so the new combination must not stay grabbed.
        {"save_fails_after_new_toggle_from_unavailable_withdraws_it", unavailable, Toggle::changed, ok, ok,
         fails, "SAVE_FAILED", unavailable, old_unavailable, std::nullopt},
    };
}

// The same fixture, run once per row of apply_cases().
class ControlsApplyOutcomeTest : public ControlsApplyTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ControlsApplyOutcomeTest, LeavesCodeStatusEventHotkeyAndSettingsInLine) {
    const auto& c = GetParam();
    const auto old = default_controls();
    auto wanted = wasd_settings();
    // The keys always change to the wasd ones, so a save happens whenever the steps get that far.
    wanted.toggle = c.toggle == Toggle::same ? old.toggle : "Alt+Shift+F5";
    const auto wanted_chord = c.toggle == Toggle::same ? ctrl_shift_g : alt_shift_f5;
    loaded(c.old_status);
    // A chord held elsewhere makes the fake refuse its grab, which the registration reports as
    // SHORTCUT_IN_USE.
    if (c.registration == fails) {
        m_hotkey.hold_elsewhere(wanted_chord);
    }
    if (c.restore == fails) {
        // Another program takes the old combination as soon as it is let go.
        m_hotkey.hold_elsewhere(ctrl_shift_g);
    }
    // A folder where the file belongs makes the save fail, which also logs one "Could not save
    // controls" line.
    if (c.save == fails) {
        place(ControlsPlace::folder);
    }

    const auto result = apply_controls(m_controls, wanted);

    if (c.code) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.code().text(), *c.code);
    } else {
        ASSERT_TRUE(result.ok());
        // A successful apply answers with a null JSON value.
        EXPECT_TRUE(result.value().is_null());
    }
    EXPECT_EQ(m_state.shortcut_status.load(), c.status);
    std::vector<std::string> events;
    if (c.event) {
        // The expected log holds either no emit or the one event built from the new or the old
        // settings.
        events.push_back(event_of(c.event->first ? wanted : old, c.event->second));
    }
    EXPECT_EQ(entries_starting("emit "), events);
    EXPECT_EQ(m_hotkey.grabbed(), c.grabbed);
    // Only a successful apply keeps the new settings; any code means memory holds the old ones.
    const bool saved = !c.code.has_value();
    EXPECT_EQ(stored(), saved ? wanted : old);
    if (saved) {
        EXPECT_EQ(read_all(file()), controls_file_text(wanted));
    }
    // Exactly one stderr line per failed save, none otherwise.
    EXPECT_EQ(entries_starting("stderr Could not save controls: ").size(), c.save == fails ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlsApplyOutcomeTest, ::testing::ValuesIn(apply_cases()),
                         [](const auto& row) { return row.param.description; });

TEST_F(ControlsApplyTest, ChangingOnlyTheKeysLeavesTheHotkeyAlone) {
    loaded(registered);
    auto wanted = wasd_settings();
    wanted.toggle = default_controls().toggle;

    ASSERT_TRUE(apply_controls(m_controls, wanted).ok());

    // Re-registering an unchanged toggle while it is registered would raise the count to 2.
    EXPECT_EQ(m_hotkey.grab_calls(), 1U) << "only the load's grab";
}

// The file is replaced whole: a reader holding the old file (here a second name of it) still
// reads the old bytes, never a half-written mix.
TEST_F(ControlsApplyTest, SavingReplacesTheFileInsteadOfWritingIntoIt) {
    place(ControlsPlace::file, controls_file_text(default_controls()));
    const auto old_name = m_folder / "controls-before";
    // Both names share one file's data, so writing into it would change both; a replacement leaves
    // the second name on the old bytes.
    std::filesystem::create_hard_link(file(), old_name);
    loaded(registered);

    ASSERT_TRUE(apply_controls(m_controls, wasd_settings()).ok());

    EXPECT_EQ(read_all(file()), controls_file_text(wasd_settings()));
    EXPECT_EQ(read_all(old_name), controls_file_text(default_controls()));
}

// A controls file the user made read-only (no write permission for its owner) stays as it was,
// whoever runs the program: root could replace it.
TEST_F(ControlsApplyTest, AReadOnlyFileIsNotSavedOver) {
    const auto old_text = controls_file_text(default_controls());
    place(ControlsPlace::file, old_text);
    const auto read_only = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                           std::filesystem::perms::others_read;
    std::filesystem::permissions(file(), read_only);
    loaded(registered);

    const auto result = apply_controls(m_controls, wasd_settings());

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.code().text(), "SAVE_FAILED");
    EXPECT_EQ(read_all(file()), old_text);
    // Masking with perms::all drops non-permission bits, so only the mode bits are compared.
    EXPECT_EQ(std::filesystem::status(file()).permissions() & std::filesystem::perms::all, read_only);
    EXPECT_EQ(stored(), default_controls());
    // The wasd toggle differs from the default, so the old chord being grabbed shows it was taken
    // back after the failed save.
    EXPECT_EQ(m_hotkey.grabbed(), ctrl_shift_g);
    EXPECT_EQ(entries_starting("stderr Could not save controls: ").size(), 1U);
}

// arrange puts state or session into a refusing condition after loaded(registered).
struct RefusalCase {
    std::string description;
    std::function<void(ControlState&, local_game::LocalSession&)> arrange;
    std::string code;
};

class ControlsApplyRefusalTest : public ControlsApplyTest,
                                 public ::testing::WithParamInterface<RefusalCase> {};

// A refused apply touches neither the hotkey, the settings, the file nor the page.
TEST_P(ControlsApplyRefusalTest, ChangesNothing) {
    loaded(registered);
    GetParam().arrange(m_state, m_session);

    const auto result = apply_controls(m_controls, wasd_settings());

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.code().text(), GetParam().code);
    // A grab count of 1 means the apply never tried to register; the file was never placed, so its
    // absence shows no save.
    EXPECT_EQ(m_hotkey.grab_calls(), 1U);
    EXPECT_EQ(m_hotkey.grabbed(), ctrl_shift_g);
    EXPECT_TRUE(entries_starting("emit ").empty());
    EXPECT_FALSE(std::filesystem::exists(file()));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlsApplyRefusalTest,
    ::testing::Values(
        RefusalCase{"while_loading",
                    [](ControlState& state, local_game::LocalSession&) {
                        // A load still in progress refuses the apply with CONTROLS_LOADING.
                        state.shortcut_status.store(ShortcutStatus::loading);
                    },
                    "CONTROLS_LOADING"},
        RefusalCase{"while_playing",
                    [](ControlState&, local_game::LocalSession& session) { session.playing.store(true); },
                    "PLAYING"},
        RefusalCase{"apply_lock_poisoned",
                    [](ControlState& state, local_game::LocalSession&) { poison(state.apply_lock); },
                    "CONTROLS_UNAVAILABLE"},
        RefusalCase{"settings_poisoned",
                    [](ControlState& state, local_game::LocalSession&) { poison(state.settings); },
                    "CONTROLS_UNAVAILABLE"}),
    [](const auto& row) { return row.param.description; });

struct CaptureCase {
    std::string description;
    bool capturing;
    bool keys_changed;
    bool stopped;
};

class ControlsApplyDuringCaptureTest : public ControlsApplyTest,
                                       public ::testing::WithParamInterface<CaptureCase> {};

// A capture copies the keys as it starts; one that is starting while new keys are applied would
// steer with the old ones for the whole play, so play stops and the user starts it again.
TEST_P(ControlsApplyDuringCaptureTest, StopsAStartingCaptureWhenTheKeysChange) {
    const auto& c = GetParam();
    loaded(registered);
    // capturing stands for a capture that is starting while the apply runs.
    m_session.capturing.store(c.capturing);
    auto wanted = c.keys_changed ? wasd_settings() : default_controls();
    // The toggle changes in every row, so each apply does work and only the keys decide whether
    // play stops.
    wanted.toggle = "Alt+Shift+F5";

    ASSERT_TRUE(apply_controls(m_controls, wanted).ok());

    EXPECT_EQ(entries_starting("stop play").size(), c.stopped ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlsApplyDuringCaptureTest,
                         ::testing::Values(CaptureCase{"capturing_new_keys", true, true, true},
                                           CaptureCase{"capturing_only_new_toggle", true, false, false},
                                           CaptureCase{"idle_new_keys", false, true, false}),
                         [](const auto& row) { return row.param.description; });

struct CommandCheckCase {
    std::string description;
    std::vector<std::string> keys;
    std::string toggle;
    std::string code;
};

class ControlsCommandCheckTest : public ControlsApplyTest,
                                 public ::testing::WithParamInterface<CommandCheckCase> {};

TEST_P(ControlsCommandCheckTest, RefusesBeforeTheApply) {
    const auto& c = GetParam();
    loaded(registered);
    // Dropping spawned tasks means any refusal comes from local_set_controls's own checks; the
    // last row passes them and gets CONTROLS_UNAVAILABLE because the apply never ran.
    m_run_spawned = false;

    const auto result = local_set_controls(m_controls, c.keys, c.toggle);

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.code().text(), c.code);
}

std::vector<std::string> wasd_keys() {
    const auto settings = wasd_settings();
    return {settings.keys.begin(), settings.keys.end()};
}

// Changes one key of the wasd set; keys_with(0, "KeyW") leaves it unchanged, so only the toggle is
// at fault.
std::vector<std::string> keys_with(std::size_t index, std::string key) {
    auto keys = wasd_keys();
    keys[index] = std::move(key);
    return keys;
}

// Each row breaks one rule and expects its code: a wrong key count or overlong text gives
// INVALID_CONTROLS, Escape INVALID_KEY, a key used twice DUPLICATE_KEY, a toggle without a valid
// modifier set INVALID_SHORTCUT.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlsCommandCheckTest,
    ::testing::Values(
        CommandCheckCase{
            "five_keys", {"KeyW", "KeyA", "KeyS", "KeyD", "KeyJ"}, "Ctrl+Shift+KeyG", "INVALID_CONTROLS"},
        CommandCheckCase{"key_of_33_bytes", keys_with(5, std::string(33, 'K')), "Ctrl+Shift+KeyG",
                         "INVALID_CONTROLS"},
        CommandCheckCase{"toggle_of_33_bytes", keys_with(0, "KeyW"), "Ctrl+" + std::string(28, 'A') + "+F1",
                         "INVALID_CONTROLS"},
        CommandCheckCase{"escape", keys_with(2, "Escape"), "Ctrl+Shift+KeyG", "INVALID_KEY"},
        CommandCheckCase{"melee_and_stone_equal", keys_with(5, "KeyJ"), "Ctrl+Shift+KeyG", "DUPLICATE_KEY"},
        CommandCheckCase{"shift_alone", keys_with(0, "KeyW"), "Shift+KeyG", "INVALID_SHORTCUT"},
        // Everything checks out, but the blocking pool drops the apply unrun.
        CommandCheckCase{"apply_never_ran", keys_with(0, "KeyW"), "Ctrl+Shift+KeyG", "CONTROLS_UNAVAILABLE"}),
    [](const auto& row) { return row.param.description; });

// The command passes the apply's answer through: null on success, with the settings stored.
TEST_F(ControlsApplyTest, TheCommandAnswersWithTheApplysOutcome) {
    loaded(registered);
    const auto result = local_set_controls(m_controls, wasd_keys(), wasd_settings().toggle);

    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value().is_null());
    EXPECT_EQ(stored(), wasd_settings());
}

// Keys then toggle in one array, followed by the status text: the same shape as the change event.
TEST_F(ControlsApplyTest, SnapshotIsTheCompactWireForm) {
    loaded(registered);

    const auto result = local_controls(m_controls);

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(
        result.value().dump(),
        R"([["ArrowUp","ArrowLeft","ArrowDown","ArrowRight","KeyZ","KeyX","Ctrl+Shift+KeyG"],"registered"])");
}

// The event cannot read the settings either, so nothing is emitted; its failure goes to stderr
// with the code.
TEST_F(ControlsApplyTest, PoisonedSettingsFailTheSnapshotAndTheEvent) {
    poison(m_state.settings);

    const auto result = local_controls(m_controls);
    emit_controls_changed(m_controls);

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.code().text(), "CONTROLS_UNAVAILABLE");
    EXPECT_EQ(m_log.entries(),
              std::vector<std::string>{"stderr Controls update failed: CONTROLS_UNAVAILABLE"});
}

// The fake fails the send of exactly this line; a fresh ControlState reports loading, so the event
// carries the defaults with "loading".
TEST_F(ControlsApplyTest, AFailedSendIsWrittenToStandardError) {
    m_log.fail(event_of(default_controls(), ShortcutStatus::loading));

    emit_controls_changed(m_controls);

    EXPECT_EQ(m_log.entries(),
              std::vector<std::string>{"stderr Controls update failed: " +
                                       event_of(default_controls(), ShortcutStatus::loading) + " failed"});
}

TEST_F(ControlsApplyTest, RegistrationAnswersWithItsCodes) {
    // Modifier order matters: "Shift+Ctrl" is refused while "Ctrl+Shift" is accepted.
    EXPECT_EQ(register_toggle_shortcut(m_toggle_hotkey, "Shift+Ctrl+KeyG").error().text, "INVALID_SHORTCUT");
    m_hotkey.hold_elsewhere(alt_shift_f5);
    EXPECT_EQ(register_toggle_shortcut(m_toggle_hotkey, "Alt+Shift+F5").error().text, "SHORTCUT_IN_USE");
    EXPECT_TRUE(register_toggle_shortcut(m_toggle_hotkey, "Ctrl+Shift+KeyG").ok());
    EXPECT_EQ(m_hotkey.grabbed(), ctrl_shift_g);
    // Once the main window is gone, registration answers MAIN_UNAVAILABLE.
    ASSERT_TRUE(m_main->destroy().ok());
    EXPECT_EQ(register_toggle_shortcut(m_toggle_hotkey, "Ctrl+Shift+KeyG").error().text, "MAIN_UNAVAILABLE");
}

// From the blocking pool the grab waits for the main thread, at most 5 s.
TEST_F(ControlsApplyTest, RegistrationGivesUpOnASilentMainThread) {
    std::optional<Result<void>> registered_off_main;
    std::thread pool_thread(
        [&] { registered_off_main = register_toggle_shortcut(m_toggle_hotkey, "Ctrl+Shift+KeyG"); });
    // Waits until the registering thread is blocked on the fake clock, so advancing 5 s surely
    // ends its wait.
    m_clock.await_waiting(1);
    m_clock.advance(std::chrono::seconds(5));
    pool_thread.join();

    ASSERT_TRUE(registered_off_main.has_value());
    EXPECT_EQ(registered_off_main->error().text, "MAIN_UNAVAILABLE");
    // Running the grab left queued on the main thread must still not take the combination.
    m_app.fake_main_thread().run_pending();
    EXPECT_EQ(m_hotkey.grabbed(), std::nullopt) << "a late grab must not happen behind the caller's back";
}

} // namespace
} // namespace pebblewick::controls
