/*
 * Tests setup_app, which registers five shared records in ManagedState and then runs the module
 * steps in a fixed order: command registration, drag thread, hotkey subclass on main, controls
 * load and tray. The parameter table fails one step at a time through the shared log. It checks
 * that setup stops at that step and returns its error, while the records stay registered. Two
 * further tests check each record's starting values, and check that a record registered before
 * setup is kept rather than replaced.
 */
#include "app/setup_app.hpp"
#include "platform/fake/fake_application.hpp"
#include "recording_modules.hpp"
#include "records/chat_state.hpp"
#include "records/control_state.hpp"
#include "records/drag_regions.hpp"
#include "records/local_session.hpp"
#include "records/network_state.hpp"

#include <gtest/gtest.h>

namespace pebblewick {
namespace {

using Log = std::vector<std::string>;

// The main window is created visible; only its label shows up in log entries.
platform::WindowEntry main_entry() {
    platform::WindowEntry entry;
    entry.label = "main";
    entry.visible = true;
    return entry;
}

// An empty failing string means no failure is set. A missing error means setup must succeed. calls
// is the exact log expected after setup.
struct SetupCase {
    std::string description;
    bool main_exists;
    std::string failing;
    std::optional<std::string> error;
    Log calls;
};

// On a failure, the failing step leaves no entry of its own and no later step runs; a tray failure
// therefore leaves the four earlier entries. Without a main window, the hotkey step is skipped and
// setup still succeeds.
std::vector<SetupCase> cases() {
    return {
        {"all_steps_in_order",
         true,
         "",
         std::nullopt,
         {"module add_module_commands", "module spawn_drag_thread", "module install_hotkey_subclass main",
          "module spawn_controls_load", "module build_tray"}},
        {"missing_main_skips_the_hotkey_silently",
         false,
         "",
         std::nullopt,
         {"module add_module_commands", "module spawn_drag_thread", "module spawn_controls_load",
          "module build_tray"}},
        {"command_registration_failure_fails_the_start",
         true,
         "module add_module_commands",
         "add_module_commands failed",
         {}},
        {"drag_thread_failure_fails_the_start",
         true,
         "module spawn_drag_thread",
         "spawn_drag_thread failed",
         {"module add_module_commands"}},
        {"hotkey_failure_fails_the_start",
         true,
         "module install_hotkey_subclass main",
         "install_hotkey_subclass main failed",
         {"module add_module_commands", "module spawn_drag_thread"}},
        {"tray_failure_fails_the_start",
         true,
         "module build_tray",
         "build_tray failed",
         {"module add_module_commands", "module spawn_drag_thread", "module install_hotkey_subclass main",
          "module spawn_controls_load"}},
    };
}

class SetupAppTest : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupAppTest, RunsTheStepsInOrder) {
    const auto& c = GetParam();
    fake::FakeLog log;
    fake::FakeApplication app(log);
    if (c.main_exists) {
        ASSERT_TRUE(app.create_window(main_entry()).ok());
    }
    // Clears the window-creation entry so that only setup's calls are compared.
    log.clear();
    if (!c.failing.empty()) {
        log.fail(c.failing);
    }
    ManagedState state;
    // The modules write to the same log as the application, so the failures set on the log reach
    // the module steps.
    testing::RecordingModules modules(log);

    const auto result = setup_app(app, state, modules);

    // Setup succeeds exactly when the case expects no error.
    EXPECT_EQ(result.ok(), !c.error.has_value());
    if (c.error) {
        EXPECT_EQ(result.error().text, *c.error);
    }
    EXPECT_EQ(log.entries(), c.calls);
    // The records exist before any step that could fail.
    EXPECT_NE(state.find<local_game::LocalSession>(), nullptr);
    EXPECT_NE(state.find<network::NetworkState>(), nullptr);
    EXPECT_NE(state.find<controls::ControlState>(), nullptr);
    EXPECT_NE(state.find<chat::ChatState>(), nullptr);
    EXPECT_NE(state.find<drag::DragRegions>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Setup, SetupAppTest, ::testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.description; });

TEST(SetupApp, RegistersTheRecordsWithTheirStartValues) {
    fake::FakeLog log;
    fake::FakeApplication app(log);
    ManagedState state;
    testing::RecordingModules modules(log);

    ASSERT_TRUE(setup_app(app, state, modules).ok());

    const auto session = state.find<local_game::LocalSession>();
    ASSERT_NE(session, nullptr);
    // All three session flags start false.
    EXPECT_FALSE(session->overlay_ready || session->playing || session->capturing);
    // lock returns a Result, which must be ok before it is dereferenced.
    auto network = state.find<network::NetworkState>()->text.lock();
    ASSERT_TRUE(network.ok());
    // The network record starts in local mode with a null snapshot.
    EXPECT_EQ(*network.value(), R"({"mode":"local","snapshot":null})");
    const auto controls = state.find<controls::ControlState>();
    // The status starts as loading; the recording module only logs the controls load and never
    // completes it.
    EXPECT_EQ(controls->shortcut_status.load(), controls::ShortcutStatus::loading);
    auto settings = controls->settings.lock();
    ASSERT_TRUE(settings.ok());
    EXPECT_EQ(*settings.value(), controls::default_controls());
    EXPECT_FALSE(state.find<chat::ChatState>()->is_open.load());
    const auto regions = state.find<drag::DragRegions>();
    EXPECT_FALSE(regions->available.load());
    auto list = regions->regions.lock();
    ASSERT_TRUE(list.ok());
    EXPECT_TRUE(list.value()->empty());
}

TEST(SetupApp, KeepsARecordThatWasRegisteredEarlier) {
    fake::FakeLog log;
    fake::FakeApplication app(log);
    ManagedState state;
    // An existing session marked as playing, so the test can tell whether setup replaced it or
    // reset it.
    auto earlier = std::make_shared<local_game::LocalSession>();
    earlier->playing = true;
    ASSERT_TRUE(state.manage(earlier));
    testing::RecordingModules modules(log);

    ASSERT_TRUE(setup_app(app, state, modules).ok());

    // Setup keeps the same object and leaves its fields as they were, and it still registers the
    // other records.
    EXPECT_EQ(state.find<local_game::LocalSession>(), earlier);
    EXPECT_TRUE(earlier->playing);
    EXPECT_NE(state.find<network::NetworkState>(), nullptr);
}

} // namespace
} // namespace pebblewick
