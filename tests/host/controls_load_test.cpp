/*
 * Checks load_controls and spawn_controls_load against a fake application, a temporary program
 * folder and a registration that can be made to fail. Each case puts something where the controls
 * file belongs and runs the load. It then compares the stored settings, the shortcut status and
 * the ordered log of stderr lines, registrations and change events. The event's log line reads the
 * status and toggle at the moment it fires, so a matching log shows that settings and status were
 * stored before the event. Further tests cover an unresolved folder, poisoned settings and the
 * load queued on the pool.
 */
#include "controls/controls_snapshot.hpp"
#include "controls/load_controls.hpp"
#include "controls_test_support.hpp"
#include "platform/fake/fake_application.hpp"
#include "platform/fake/fake_log.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pebblewick::controls {
namespace {

using testing::ControlsPlace;
using testing::wasd_file;
using testing::wasd_settings;

// Lets a held lock guard be destroyed while the exception unwinds. Afterwards the tests expect
// lock() to fail: seen() prints poisoned and current_controls answers CONTROLS_UNAVAILABLE.
void poison(Guarded<ControlSettings>& settings) {
    try {
        auto held = settings.lock();
        throw std::runtime_error("failed while holding the settings");
    } catch (const std::runtime_error&) {
    }
}

// The load on the fake platform with a recording hotkey and change event: the event records
// the status and toggle it finds, so that the order of store, status and event shows.
class ControlsLoadTest : public testing::ControlsFolderTest {
  protected:
    // spawn_blocking only queues tasks in m_spawned, so nothing runs until a test calls a queued
    // task itself. Every neighbour records its call in m_log, so its entries interleave with the
    // stderr lines the load writes.
    ControlsLoadTest()
        : m_controls{
              .app = m_app,
              .events = m_app.events(),
              .state = m_state,
              .session = m_session,
              .spawn_blocking = [this](std::function<void()> task) { m_spawned.push_back(std::move(task)); },
              .preference_folder = [this]() -> Result<std::filesystem::path> { return m_folder; },
              .neighbours =
                  {
                      .register_toggle_shortcut = [this](std::string_view toggle) -> Result<void> {
                          m_log.record("register " + std::string(toggle));
                          // The call is recorded first, then it fails with the code when one is
                          // set, so a failed registration still shows in the log.
                          if (m_registration_code) {
                              return error(*m_registration_code);
                          }
                          return {};
                      },
                      .withdraw_toggle_shortcut = [this] { m_log.record("withdraw"); },
                      .emit_controls_changed = [this] { m_log.record("emit " + seen()); },
                      .stop_local_play = [this] { m_log.record("stop play"); },
                  },
          } {}

    // Reads the status, then locks the settings. On a failed lock the toggle part reads poisoned,
    // e.g. "registered poisoned".
    [[nodiscard]] std::string seen() {
        const auto status = status_text(m_state.shortcut_status.load(std::memory_order_acquire));
        auto settings = m_state.settings.lock();
        return std::string(status) + " " + (settings.ok() ? settings.value()->toggle : "poisoned");
    }

    // Declared in dependency order: m_app takes m_log, and m_controls, declared last, refers to
    // every member above it, so none is used before it is built.
    fake::FakeLog m_log;
    fake::FakeApplication m_app{m_log};
    ControlState m_state;
    local_game::LocalSession m_session;
    std::vector<std::function<void()>> m_spawned;
    std::optional<std::string> m_registration_code;
    Controls m_controls;
};

// One load scenario: what place() puts where the file belongs and with which bytes, the code the
// registration fails with (none means success), and the settings, status and exact log expected
// afterwards.
struct LoadCase {
    std::string description;
    ControlsPlace place;
    std::string bytes;
    std::optional<std::string> registration_code;
    ControlSettings settings;
    ShortcutStatus status;
    std::vector<std::string> log;
};

std::vector<LoadCase> load_cases() {
    const auto defaults = default_controls();
    // Melee and stone both use KeyZ. This duplicate makes the whole file invalid, so the defaults
    // stay, including the default toggle instead of the file's.
    const std::string keys_clash = "up=KeyW\nleft=KeyA\ndown=KeyS\nright=KeyD\nmelee=KeyZ\nstone=KeyZ\n"
                                   "toggle=Ctrl+Shift+KeyG\n";
    return {
        {"first_start_without_file",
         ControlsPlace::missing,
         "",
         std::nullopt,
         defaults,
         ShortcutStatus::registered,
         {"register Ctrl+Shift+KeyG", "emit registered Ctrl+Shift+KeyG"}},
        {"valid_file",
         ControlsPlace::file,
         std::string(wasd_file),
         std::nullopt,
         wasd_settings(),
         ShortcutStatus::registered,
         {"register Alt+Shift+F12", "emit registered Alt+Shift+F12"}},
        {"invalid_file",
         ControlsPlace::file,
         keys_clash,
         std::nullopt,
         defaults,
         ShortcutStatus::registered,
         {"stderr Invalid controls file, using defaults", "register Ctrl+Shift+KeyG",
          "emit registered Ctrl+Shift+KeyG"}},
        {"unreadable_file",
         ControlsPlace::folder,
         "",
         std::nullopt,
         defaults,
         ShortcutStatus::registered,
         {"stderr Could not read controls: not a regular file", "register Ctrl+Shift+KeyG",
          "emit registered Ctrl+Shift+KeyG"}},
        {"valid_file_with_toggle_held_elsewhere",
         ControlsPlace::file,
         std::string(wasd_file),
         "SHORTCUT_IN_USE",
         wasd_settings(),
         ShortcutStatus::unavailable,
         {"register Alt+Shift+F12", "stderr Play shortcut registration failed: SHORTCUT_IN_USE",
          "emit unavailable Alt+Shift+F12"}},
        {"no_file_and_no_main_window",
         ControlsPlace::missing,
         "",
         "MAIN_UNAVAILABLE",
         defaults,
         ShortcutStatus::unavailable,
         {"register Ctrl+Shift+KeyG", "stderr Play shortcut registration failed: MAIN_UNAVAILABLE",
          "emit unavailable Ctrl+Shift+KeyG"}},
    };
}

class ControlsLoadOutcomeTest : public ControlsLoadTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ControlsLoadOutcomeTest, StoresRegistersSetsTheStatusAndTells) {
    const auto& c = GetParam();
    place(c.place, c.bytes);
    m_registration_code = c.registration_code;
    // The write time before the load, or the zero time when nothing is there, lets the test show
    // that the load leaves an existing file untouched.
    const auto before = std::filesystem::exists(file()) ? std::filesystem::last_write_time(file())
                                                        : std::filesystem::file_time_type();

    load_controls(m_controls);

    // None of these cases poisons the lock, so it must still succeed.
    auto settings = m_state.settings.lock();
    ASSERT_TRUE(settings.ok());
    EXPECT_EQ(*settings.value(), c.settings);
    EXPECT_EQ(m_state.shortcut_status.load(), c.status);
    EXPECT_EQ(m_log.entries(), c.log);
    // The load writes nothing: no file appears, and a bad one stays as it was.
    EXPECT_EQ(std::filesystem::exists(file()), c.place != ControlsPlace::missing);
    // Only a regular file is compared. The folder case has no contents to keep.
    if (c.place == ControlsPlace::file) {
        EXPECT_EQ(std::filesystem::last_write_time(file()), before);
    }
}

// Test names come from each row's description.
INSTANTIATE_TEST_SUITE_P(Controls, ControlsLoadOutcomeTest, ::testing::ValuesIn(load_cases()),
                         [](const auto& row) { return row.param.description; });

TEST_F(ControlsLoadTest, UnresolvedFolderIsReportedAndTheDefaultsStay) {
    // A failing folder lookup is reported like an unreadable file, and the defaults are still
    // registered and announced.
    m_controls.preference_folder = []() -> Result<std::filesystem::path> { return error("no home folder"); };

    load_controls(m_controls);

    EXPECT_EQ(m_log.entries(),
              (std::vector<std::string>{"stderr Could not read controls: no home folder",
                                        "register Ctrl+Shift+KeyG", "emit registered Ctrl+Shift+KeyG"}));
}

// The data behind a poisoned lock is never used, but the status and the event still follow.
TEST_F(ControlsLoadTest, PoisonedSettingsDropTheLoadedOnesAndStillSetTheStatus) {
    place(ControlsPlace::file, wasd_file);
    // Poisoned after the file is placed and before the load, so the load reads valid settings but
    // cannot store them.
    poison(m_state.settings);

    load_controls(m_controls);

    EXPECT_EQ(m_state.shortcut_status.load(), ShortcutStatus::registered);
    // The file's toggle is still registered even though it was never stored. The event sees the
    // registered status and the failed lock.
    EXPECT_EQ(m_log.entries(),
              (std::vector<std::string>{"register Alt+Shift+F12", "emit registered poisoned"}));
    EXPECT_FALSE(current_controls(m_state).ok());
    EXPECT_EQ(current_controls(m_state).error().text, "CONTROLS_UNAVAILABLE");
}

TEST_F(ControlsLoadTest, SpawnOnlyQueuesTheLoadOnThePool) {
    place(ControlsPlace::file, wasd_file);

    // Queues exactly one task. Before it runs, the status is already loading, with no
    // registration, event or stderr line yet.
    spawn_controls_load(m_controls);

    ASSERT_EQ(m_spawned.size(), 1U);
    EXPECT_TRUE(m_log.entries().empty());
    EXPECT_EQ(m_state.shortcut_status.load(), ShortcutStatus::loading);
    // Running the queued task by hand does the full load on this thread, so the keys the file
    // named become current.
    m_spawned.front()();
    EXPECT_EQ(m_state.shortcut_status.load(), ShortcutStatus::registered);
    const auto keys = current_controls(m_state);
    ASSERT_TRUE(keys.ok());
    EXPECT_EQ(keys.value(), wasd_settings().keys);
}

} // namespace
} // namespace pebblewick::controls
